/*
 * Checks how switches answer the mouse: some pick a position by a click on one of their areas, the
 * hold switch slides its value with a drag or the wheel. The tests call the mouse handlers
 * directly with made-up events, then read the control's fields, the parameter and the log of what
 * the host was sent. A segment switch is painted before its first event, as its areas do not exist
 * until then. The message loop is run by hand where a change may arrive late, and times come from
 * the events and a fixed clock.
 */
#include "SwitchTestSupport.h"

#include "controls/SegmentSwitchLooks.h"
#include "controls/SwitchKinds.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <cmath>

using namespace SwitchTest;

namespace
{
    // The follower switch bound to its parameter, 60 x 16 at scale 1: its areas are
    // (0, 0, 29, 16) and (30, 0, 29, 16) once it has been painted.
    struct FollowerFixture : ::testing::Test
    {
        // The switch gets its bounds before it is painted, because painting lays the areas out for
        // that size. Without the paint the clicks below would have no area to hit.
        FollowerFixture()
        {
            configure (follower);
            follower.attachToParameter (&state(), ParameterIDs::FOLLOWER_ID);
            follower.valueChanged();
            follower.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
            GuiTest::paintComponent (follower);
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *state().getParameter (id); }

        void click (SwitchSlider& s, float pressX, float releaseX, juce::ModifierKeys pressMods = {},
                    juce::ModifierKeys releaseMods = {})
        {
            s.mouseDown (buttonAt (s, pressX, 8.0f, t0, pressMods));
            s.mouseUp (buttonAt (s, releaseX, 8.0f, t0, releaseMods));
        }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        ProcessorFixture fixture;
        SwitchFollower follower { new SwitchFollower_LAF() };
    };

    // Local x positions on a switch 60 wide: 10 is in the first area, 45 in the second. 29 is the
    // column between them, since the first area covers 0 to 28 and the second starts at 30. 70 is
    // past the right edge.
    constexpr float left = 10.0f, right = 45.0f, gap = 29.0f, outside = 70.0f;
}

//==============================================================================
TEST_F (FollowerFixture, AClickChangesThePositionOnlyWhenPressAndReleaseAreInTheOtherArea)
{
    struct Case
    {
        const char* what;
        float start, pressX, releaseX;
        juce::ModifierKeys pressMods;
        float expected;
        int hoverAfter; // -1: not looked at
    };

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    // A refused click puts the highlight on the area of the value still in force, not on the one
    // under the pointer. The release in the gap shows it: the value is 0 and the highlight ends at
    // 1, although a pointer entering at the gap lights 2. A modifier at the press is enough to
    // refuse a click that would otherwise change the value.
    const Case cases[] {
        { "0, click on the second area", 0.0f, right, right, {}, 1.0f, -1 },
        { "1, click on the first area", 1.0f, left, left, {}, 0.0f, -1 },
        { "0, press first, release second", 0.0f, left, right, {}, 0.0f, -1 },
        { "0, press second, release first", 0.0f, right, left, {}, 0.0f, 1 },
        { "0, click on its own area", 0.0f, left, left, {}, 0.0f, 1 },
        { "1, click on its own area", 1.0f, right, right, {}, 1.0f, 2 },
        { "1, press first, release second", 1.0f, left, right, {}, 1.0f, 2 },
        { "0, release in the gap", 0.0f, right, gap, {}, 0.0f, 1 },
        { "0, release outside", 0.0f, right, outside, {}, 0.0f, -1 },
        { "0, shift-click", 0.0f, right, right, shift, 0.0f, -1 },
        { "0, ctrl-click", 0.0f, right, right, ctrl, 0.0f, -1 },
        { "1, alt-click", 1.0f, left, left, alt, 1.0f, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fixture.setParameter (ParameterIDs::FOLLOWER_ID, c.start);
        follower.look->hoverArea = 0;

        click (follower, c.pressX, c.releaseX, c.pressMods);
        GuiTest::pumpMessageLoop();

        EXPECT_EQ ((float) follower.getValue(), c.expected);
        EXPECT_EQ (state().getRawParameterValue (ParameterIDs::FOLLOWER_ID)->load(), c.expected);
        EXPECT_EQ (follower.pressedArea, 0);
        if (c.hoverAfter >= 0)
        {
            EXPECT_EQ (follower.look->hoverArea, c.hoverAfter);
        }
    }
}

TEST_F (FollowerFixture, AClickSetsItsValueInsideItsOwnGesture)
{
    fixture.setParameter (ParameterIDs::FOLLOWER_ID, 0.0f);
    GestureLog log (parameter (ParameterIDs::FOLLOWER_ID));

    click (follower, right, right);
    const std::vector<std::string> expected { "begin", "value 1", "end" };
    EXPECT_EQ (log.entries, expected);

    GuiTest::pumpMessageLoop();
    EXPECT_EQ (log.entries, expected);
}

TEST_F (FollowerFixture, AltHeldAtTheReleaseDoesNotResetToTheDefaultFirst)
{
    // The filter type's default is 0: a reset on the way to 2 would show as a value 0.
    SwitchFilterType filterType (nullptr);
    configure (filterType);
    filterType.attachToParameter (&state(), ParameterIDs::FILTER_TYPE_ID);
    filterType.setSwitchBounds (0.0f, 0.0f, 90.0f, 16.0f);
    GuiTest::paintComponent (filterType);
    fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, 1.0f);

    GestureLog log (parameter (ParameterIDs::FILTER_TYPE_ID));
    // At 90 pixels wide the switch has three positions, and x 75 lies in the last. Alt is missing
    // at the press, so the click is accepted, unlike the alt-click in the table above.
    click (filterType, 75.0f, 75.0f, {}, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    GuiTest::pumpMessageLoop();

    const std::vector<std::string> expected { "begin", "value 2", "end" };
    EXPECT_EQ (log.entries, expected);
}

TEST_F (FollowerFixture, ASwitchWhoseValueIsNeitherPositionIgnoresClicks)
{
    SwitchFollower unbound (new SwitchFollower_LAF());
    configure (unbound);
    unbound.setRange (0.0, 3.0, 1.0);
    unbound.setValue (2.0, juce::dontSendNotification);
    unbound.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
    GuiTest::paintComponent (unbound);

    for (auto x : { left, right })
    {
        click (unbound, x, x);
        EXPECT_EQ (unbound.getValue(), 2.0);
    }
}

TEST_F (FollowerFixture, HoverFollowsTheAreaUnderThePointer)
{
    auto& hover = follower.look->hoverArea;

    follower.mouseEnter (pointerAt (follower, left, 8.0f));
    EXPECT_TRUE (follower.hovering);
    EXPECT_EQ (hover, 1);

    follower.mouseMove (pointerAt (follower, right, 8.0f));
    EXPECT_EQ (hover, 2);
    // Coming from the second area, a 2 here could mean that the gap keeps the last highlight. The
    // entry at the end of the test settles it: it starts from 0 and still gives 2, so the gap
    // itself counts as the second area.
    follower.mouseMove (pointerAt (follower, gap, 8.0f));
    EXPECT_EQ (hover, 2);
    follower.mouseMove (pointerAt (follower, left, 8.0f));
    EXPECT_EQ (hover, 1);

    follower.mouseExit (pointerAt (follower, outside, 8.0f));
    EXPECT_FALSE (follower.hovering);
    EXPECT_EQ (hover, 0);

    // Entering where there is no area counts as the last one.
    follower.mouseEnter (pointerAt (follower, gap, 8.0f));
    EXPECT_EQ (hover, 2);
}

TEST_F (FollowerFixture, WhileTheButtonIsHeldOnlyThePressedAreaLightsAndOnlyWhileThePointerIsInIt)
{
    auto& hover = follower.look->hoverArea;
    // The pointer's screen position and the position in the drag events move together, so the
    // outcome does not depend on which of the two the switch asks.
    GuiTest::ScopedPointerPosition pointer (onScreen (follower, (int) right, 8));

    follower.mouseEnter (pointerAt (follower, right, 8.0f));
    follower.mouseDown (buttonAt (follower, right, 8.0f, t0));
    EXPECT_EQ (follower.pressedArea, 2);

    const auto dragTo = [&] (float x)
    {
        pointer.moveTo (onScreen (follower, (int) x, 8));
        follower.mouseDrag (buttonAt (follower, x, 8.0f, t0));
    };

    // The pointer is over the first area here, yet the highlight goes out instead of moving there:
    // the press was in area 2, and no other may light until the release.
    dragTo (left);
    EXPECT_EQ (hover, 0);
    dragTo (right);
    EXPECT_EQ (hover, 2);
    dragTo (gap);
    EXPECT_EQ (hover, 2);
    dragTo (outside);
    EXPECT_FALSE (follower.hovering);
    EXPECT_EQ (hover, 0);
    dragTo (right);
    EXPECT_TRUE (follower.hovering);
    EXPECT_EQ (hover, 2);
}

//==============================================================================
namespace
{
    // The hold switch (a LikeSwitchSlider) bound to its parameter (0 to 200), 100 wide.
    struct HoldFixture : ::testing::Test
    {
        HoldFixture()
        {
            configure (hold);
            hold.attachToParameter (&state(), ParameterIDs::HOLD_ID);
            hold.resetValue = 0.0f;
            hold.setSwitchBounds (0.0f, 0.0f, 100.0f, 16.0f);
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        juce::RangedAudioParameter& holdParameter() { return *state().getParameter (ParameterIDs::HOLD_ID); }
        float parameterValue() { return state().getRawParameterValue (ParameterIDs::HOLD_ID)->load(); }

        /** A press later than any double click, at x. */
        void press (float x, juce::ModifierKeys mods = {})
        {
            clock.advance (1'000);
            hold.mouseDown (buttonAt (hold, x, 8.0f, clock.get(), mods));
        }

        void drag (float x, juce::ModifierKeys mods = {}) { hold.mouseDrag (buttonAt (hold, x, 8.0f, clock.get(), mods)); }
        void release (float x) { hold.mouseUp (buttonAt (hold, x, 8.0f, clock.get())); }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        GuiTest::ScopedWallClock clock { t0 };
        ProcessorFixture fixture;
        SwitchHold hold { new PlainSwitchLook() };
    };
}

TEST_F (HoldFixture, OneWidthOfDragCoversFourTenthsOfTheRangeAndStopsAtTheEnds)
{
    fixture.setParameter (ParameterIDs::HOLD_ID, 0.0f);
    press (10.0f);
    EXPECT_TRUE (hold.dragging);
    EXPECT_TRUE (hold.pressed);

    struct Step
    {
        float x;
        double expected;
    };
    // One width is 100 pixels and worth 0.4 x 200 = 80, counted from the press at x 10. 310 would
    // give 240 and stops at 200; going back to 210 gives 160, the plain result for 200 pixels, not
    // 200 - 80 = 120. Reaching an end therefore does not shift the starting point. The lower end
    // is the same: -90 and -40 both give 0, then 35 gives 25 x 0.8 = 20.
    const Step steps[] { { 110.0f, 80.0 }, { 60.0f, 40.0 }, { 310.0f, 200.0 }, { 210.0f, 160.0 }, { -90.0f, 0.0 }, { -40.0f, 0.0 }, { 35.0f, 20.0 } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE ("x " + juce::String (s.x));
        drag (s.x);
        EXPECT_NEAR (hold.getValue(), s.expected, 1.0e-9);
    }

    GestureLog log (holdParameter());
    GuiTest::pumpMessageLoop();
    release (35.0f);
    EXPECT_FALSE (hold.dragging);
    EXPECT_FALSE (hold.pressed);
    EXPECT_FLOAT_EQ (parameterValue(), 20.0f);
    ASSERT_FALSE (log.entries.empty());
    EXPECT_EQ (log.entries.back(), "end");
}

TEST_F (HoldFixture, ShiftMakesTheDragAQuarterAsFastFromThePointWhereItIsPressed)
{
    fixture.setParameter (ParameterIDs::HOLD_ID, 0.0f);
    press (10.0f);
    // A hundred pixels are worth 80 at full speed and 80 / 4 = 20 with shift. The drag to 60
    // without shift then gives 50 x 0.8 = 40: it is still measured from the press at 10, not from
    // the 20 reached before.
    drag (110.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (hold.getValue(), 20.0, 1.0e-9);

    // Shift pressed in the middle of a drag: no jump, the slower speed from here on.
    drag (60.0f);
    EXPECT_NEAR (hold.getValue(), 40.0, 1.0e-9);
    // The key change makes x 60 and value 40 the new starting point. From there 50 pixels at a
    // quarter of the speed add 10, which gives 50. Measured from the press, the same drag would
    // give 20 and the value would jump back.
    hold.modifierKeysChanged (juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (hold.getValue(), 40.0, 1.0e-9);
    drag (110.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (hold.getValue(), 50.0, 1.0e-9);
    release (110.0f);
}

TEST_F (HoldFixture, ACtrlClickSetsTheResetValueOnceAndDragsWaitForTheRelease)
{
    fixture.setParameter (ParameterIDs::HOLD_ID, 50.0f);
    GestureLog log (holdParameter());

    press (10.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (hold.resetDone);
    EXPECT_FALSE (hold.dragging);
    GuiTest::pumpMessageLoop();
    // A drag of one width would move the value from 0 to 80. The press has set resetDone, and
    // drags are held off until the release clears it, even though ctrl is no longer down.
    drag (110.0f);
    GuiTest::pumpMessageLoop();
    EXPECT_EQ (hold.getValue(), 0.0);
    release (110.0f);
    EXPECT_FALSE (hold.resetDone);

    const std::vector<std::string> expected { "begin", "value 0", "end" };
    EXPECT_EQ (log.entries, expected);
}

TEST_F (HoldFixture, ASecondPressWithin400MsStartsNoDragAndCallsNoGestureCallback)
{
    hold.attachToParameter (nullptr, {});
    hold.setRange (0.0, 200.0, 0.01);
    hold.setValue (50.0, juce::dontSendNotification);
    int begins = 0, ends = 0;
    hold.onGestureBegin = [&]
    { ++begins; };
    hold.onGestureEnd = [&]
    { ++ends; };

    press (10.0f);
    release (10.0f);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);

    // press() moves the clock on by a full second, too long for a double click, so this second
    // press is sent directly, 300 ms after the first. A drag of one width would otherwise raise 50
    // to 130.
    clock.advance (300);
    hold.mouseDown (buttonAt (hold, 10.0f, 8.0f, clock.get()));
    EXPECT_TRUE (hold.doubleClickSeen);
    EXPECT_FALSE (hold.dragging);
    drag (110.0f);
    release (110.0f);
    EXPECT_EQ (hold.getValue(), 50.0);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
}

TEST_F (HoldFixture, TheWheelMovesAtLeastOneHundredthAndIgnoresRepeatsAndHeldButtons)
{
    hold.attachToParameter (nullptr, {});
    hold.setRange (0.0, 100.0, 0.001);
    hold.setValue (0.0, juce::dontSendNotification);
    int begins = 0;
    hold.onGestureBegin = [&]
    { ++begins; };

    // 0.0001 of a wheel unit is worth 0.0001 x 0.15 x 100 = 0.0015, so the move is raised to 0.01.
    // The range's step of 0.001 is finer than that, so the minimum does not come from the step.
    hold.mouseWheelMove (pointerAt (hold, 50.0f, 8.0f, t0 + 1), wheel (0.0001f));
    EXPECT_NEAR (hold.getValue(), 0.01, 1.0e-6);
    EXPECT_EQ (begins, 1);

    // The same event again, and one with a button held.
    hold.mouseWheelMove (pointerAt (hold, 50.0f, 8.0f, t0 + 1), wheel (0.0001f));
    hold.mouseWheelMove (buttonAt (hold, 50.0f, 8.0f, t0 + 2), wheel (0.5f));
    EXPECT_NEAR (hold.getValue(), 0.01, 1.0e-6);

    // A full unit moves 0.15 of the travel, a quarter of that with shift; sideways counts reversed.
    hold.mouseWheelMove (pointerAt (hold, 50.0f, 8.0f, t0 + 3), wheel (1.0f));
    // On a range of 100 the unit adds 15 to 0.01. With shift it adds 15 / 4 = 3.75, giving 18.76,
    // and the sideways unit takes 15 away, giving 3.76.
    EXPECT_NEAR (hold.getValue(), 15.01, 1.0e-3);
    hold.mouseWheelMove (pointerAt (hold, 50.0f, 8.0f, t0 + 4, juce::ModifierKeys::shiftModifier), wheel (1.0f));
    EXPECT_NEAR (hold.getValue(), 18.76, 1.0e-3);
    hold.mouseWheelMove (pointerAt (hold, 50.0f, 8.0f, t0 + 5), wheel (0.0f, 1.0f));
    EXPECT_NEAR (hold.getValue(), 3.76, 1.0e-3);
}

TEST_F (HoldFixture, AWheelGestureEndsWhenThePointerLeaves)
{
    fixture.setParameter (ParameterIDs::HOLD_ID, 0.0f);
    GestureLog log (holdParameter());

    hold.mouseEnter (pointerAt (hold, 50.0f, 8.0f));
    hold.mouseWheelMove (pointerAt (hold, 50.0f, 8.0f, t0 + 1), wheel (0.0001f));
    GuiTest::pumpMessageLoop();
    hold.mouseExit (pointerAt (hold, 150.0f, 8.0f));

    const std::vector<std::string> expected { "begin", "value 0.01", "end" };
    EXPECT_EQ (log.entries, expected);
    EXPECT_FALSE (hold.inGesture);
}

TEST_F (HoldFixture, LeavingWithoutAWheelGestureEndsNothing)
{
    // The zoom and meter-speed switches save the settings at every gesture end.
    int ends = 0;
    hold.onGestureEnd = [&]
    { ++ends; };

    hold.mouseEnter (pointerAt (hold, 50.0f, 8.0f));
    hold.mouseExit (pointerAt (hold, 150.0f, 8.0f));
    EXPECT_EQ (ends, 0);

    // A press and release closed the wheel's gesture already.
    hold.mouseWheelMove (pointerAt (hold, 50.0f, 8.0f, t0 + 1), wheel (0.5f));
    // The wheel has left a gesture open. One end at the release covers both the wheel and the
    // press, and the exit then finds nothing left to close.
    press (50.0f);
    release (50.0f);
    EXPECT_EQ (ends, 1);
    hold.mouseExit (pointerAt (hold, 150.0f, 8.0f));
    EXPECT_EQ (ends, 1);
}

TEST_F (HoldFixture, TheValueBoxShowsWhileThePointerIsOverOnlyWhenEnabled)
{
    hold.mouseEnter (pointerAt (hold, 50.0f, 8.0f));
    EXPECT_FALSE (hold.textBox.isVisible());

    hold.valueBoxEnabled = true;
    hold.mouseEnter (pointerAt (hold, 50.0f, 8.0f));
    EXPECT_TRUE (hold.textBox.isVisible());
    hold.mouseExit (pointerAt (hold, 150.0f, 8.0f));
    EXPECT_FALSE (hold.textBox.isVisible());
}

TEST_F (HoldFixture, DragsOnASwitchWithoutWidthChangeNothing)
{
    fixture.setParameter (ParameterIDs::HOLD_ID, 50.0f);
    hold.setSwitchBounds (0.0f, 0.0f, 0.0f, 16.0f);
    ASSERT_EQ (hold.getWidth(), 0);

    // A drag is measured in widths, and here the width is 0. Both directions are tried because an
    // unbounded result would stop at 200 one way and at 0 the other; the value has to stay at 50.
    press (0.0f);
    drag (40.0f);
    drag (-40.0f);
    release (0.0f);
    GuiTest::pumpMessageLoop();
    EXPECT_EQ (hold.getValue(), 50.0);
    EXPECT_FLOAT_EQ (parameterValue(), 50.0f);
}
