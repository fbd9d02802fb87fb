#pragma once

/** The twelve processing modes: left/right or mid/side, each with or without look-ahead,
    each plain (feed-forward), with feedback detection or in key audition. */
enum ProcessingMode : int
{
    leftRight = 0,
    leftRightFeedback = 1,
    leftRightAudition = 2,
    midSide = 3,
    midSideFeedback = 4,
    midSideAudition = 5,
    leftRightLookAhead = 6,
    leftRightLookAheadFeedback = 7,
    leftRightLookAheadAudition = 8,
    midSideLookAhead = 9,
    midSideLookAheadFeedback = 10,
    midSideLookAheadAudition = 11
};

/** The mode that the switches select; audition ignores feedback. Any thread. */
constexpr int modeForSwitches (bool auditionOn, bool lookAheadOn, bool midSideOn, bool feedbackOn) noexcept
{
    if (auditionOn)
        return lookAheadOn ? (midSideOn ? midSideLookAheadAudition : leftRightLookAheadAudition)
                           : (midSideOn ? midSideAudition : leftRightAudition);
    if (lookAheadOn)
        return midSideOn ? (feedbackOn ? midSideLookAheadFeedback : midSideLookAhead)
                         : (feedbackOn ? leftRightLookAheadFeedback : leftRightLookAhead);
    return midSideOn ? (feedbackOn ? midSideFeedback : midSide)
                     : (feedbackOn ? leftRightFeedback : leftRight);
}

/** True for the six modes that run through the look-ahead delay. */
constexpr bool modeHasLookAhead (int mode) noexcept { return mode >= leftRightLookAhead && mode <= midSideLookAheadAudition; }
