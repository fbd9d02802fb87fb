/*
 * Feeds hand-made frames to the level and gain-reduction bar models and checks bar position,
 * decay, peak and readout text. An update call takes a linear level and a frame count, moves the
 * bar and, on a new peak, raises the readout's held value and sets peakChanged; the text changes
 * only when a refresh then consumes that flag. The LevelLabel tests skip the models and set the
 * held value directly. Positions run from 0 at the range floor to 1 at 0 dB, so on a -24 dB range
 * a position is 1 + dB / 24.
 */
#include <gtest/gtest.h>

#include "graph/LevelLabel.h"
#include "graph/MeterModels.h"
#include "processor/Constants.h"

#include <cmath>
#include <limits>

namespace
{
    /** A level model and a gain-reduction model on one range, each raising a readout, laid out in a
        column 30 wide and 301 high with thickness 1 (usable height 300, top 0.5, bottom 300.5). */
    struct Models
    {
        explicit Models (float floorDb = -24.0f) : range (floorDb)
        {
            level.setGeometry (0.0f, 0.0f, 30.0f, 301.0f, 1.0f);
            gain.setGeometry (0.0f, 0.0f, 30.0f, 301.0f, 1.0f);
        }

        /** The readouts' texts after refreshing them as the meters do. */
        void refresh()
        {
            // The exchange reads and clears the flag in one step, so a readout is rewritten once
            // for each raised peak and not on every refresh.
            if (std::exchange (level.peakChanged, false))
                levelReadout.showLevel();
            if (std::exchange (gain.peakChanged, false))
                gainReadout.showGainReduction();
        }

        // Members are built in the order they are declared, so the range and the readouts must
        // come before the models whose constructors take them.
        std::atomic<float> range;
        LevelLabel levelReadout { -100.0f }, gainReadout { 0.0f };
        MonitorGraph level { range, levelReadout.heldValue };
        GR_MonitorGraph gain { range, gainReadout.heldValue };
    };

    float dbToLevel (float db) { return std::pow (10.0f, db / 20.0f); }

    float barLength (const GR_MonitorGraph& model)
    {
        // The level bar grows up from the bottom and the gain bar down from the top, so the
        // difference changes sign; the absolute value makes both a share of the usable height.
        return std::abs (model.getEndY() - model.getStartY()) / model.usableHeight;
    }
}

TEST (MeterModels, ColumnGeometryFollowsThicknessAndWidth)
{
    Models m;
    EXPECT_FLOAT_EQ (m.level.usableHeight, 300.0f);
    EXPECT_FLOAT_EQ (m.level.top, 0.5f);
    EXPECT_FLOAT_EQ (m.level.bottom, 300.5f);
    EXPECT_FLOAT_EQ (m.level.xCentre, 15.0f);
    EXPECT_EQ (m.level.track, juce::Line<float> (15.0f, 300.5f, 15.0f, 0.5f));
    EXPECT_EQ (m.gain.track, juce::Line<float> (15.0f, 0.5f, 15.0f, 300.5f));
    EXPECT_EQ (m.level.getStart(), juce::Point<float> (15.0f, 300.5f));
    EXPECT_EQ (m.gain.getStart(), juce::Point<float> (15.0f, 0.5f));
}

TEST (MeterModels, AHalfLevelFrameAndAHalfGainAtRangeMinus24)
{
    Models m;

    m.level.update (0.5f, 1.0f);
    m.gain.update (0.5f, 1.0f);
    m.refresh();

    // 0.5 is -6.0206 dB, so the level bar fills 1 - 0.2509 = 0.749 of the track. The gain bar
    // shows the missing part, 0.251.
    EXPECT_NEAR (m.level.position, 1.0f - 6.0206f / 24.0f, 1e-4f);
    EXPECT_NEAR (barLength (m.level), 0.749f, 1e-3f);
    EXPECT_FLOAT_EQ (m.level.lastBarEnd, m.level.getEndY());
    EXPECT_EQ (m.levelReadout.getText(), "-6.02");

    EXPECT_NEAR (barLength (m.gain), 0.251f, 1e-3f);
    EXPECT_FLOAT_EQ (m.gain.getEndY(), 0.5f + 300.0f * (1.0f - m.gain.position));
    // The gain model's held level stays at 1.1 even after a reduction, as that bar has no hold.
    EXPECT_FLOAT_EQ (m.gain.heldLevel, 1.1f);
    EXPECT_EQ (m.gainReadout.getText(), "-6.02");
}

TEST (MeterModels, PositionsAreUnclampedOnTheRangeScale)
{
    Models m;
    EXPECT_FLOAT_EQ (m.level.levelToPosition (1.0f), 1.0f);
    EXPECT_NEAR (m.level.levelToPosition (dbToLevel (-24.0f)), 0.0f, 1e-6f);
    EXPECT_NEAR (m.level.levelToPosition (dbToLevel (-48.0f)), -1.0f, 1e-5f);
    EXPECT_NEAR (m.level.levelToPosition (dbToLevel (6.0f)), 1.25f, 1e-5f);
    // About -89.9 dB, which the formula would place at -2.75. Levels this quiet give exactly 0
    // instead.
    EXPECT_EQ (m.level.levelToPosition (3.2e-5f), 0.0f);
    m.range = -48.0f;
    // The range is read on each call, so the new floor counts at once: 1 - 24 / 48 = 0.5.
    EXPECT_NEAR (m.level.levelToPosition (dbToLevel (-24.0f)), 0.5f, 1e-5f);
}

TEST (MeterModels, ABarNeverReachesBackPastItsAnchor)
{
    Models m;
    // A level of 1.1 is about +0.83 dB, or 1.034 on this scale. Unlimited, the bar would end some
    // 10 units above the track, so getEndY has to stop at the anchor.
    EXPECT_GT (m.gain.position, 1.0f) << "no reduction yet: 1.1 on the scale";
    EXPECT_FLOAT_EQ (m.gain.getEndY(), m.gain.top);

    // A held level decaying below the range floor has a negative position; its bar stays at rest.
    m.level.update (std::pow (10.0f, -25.0f / 20.0f), 1.0f);
    // -25 dB sits at -0.042 and one decay step of 0.025 takes it to -0.067, which would draw the
    // bar 20 units below the track.
    m.level.update (0.0f, 1.0f);
    EXPECT_LT (m.level.position, 0.0f);
    EXPECT_FLOAT_EQ (m.level.getEndY(), m.level.bottom);
    EXPECT_FLOAT_EQ (m.level.lastBarEnd, m.level.bottom);
}

TEST (MeterModels, PeaksAreRoundedToHundredthsOfADecibelAboveTheSilenceFloor)
{
    EXPECT_FLOAT_EQ (meterPeakDb (0.5f), -6.02f);
    EXPECT_FLOAT_EQ (meterPeakDb (1.0f), 0.0f);
    // Silence gives a finite number, not minus infinity, and one low enough for the gain readout
    // to show as "-inf".
    EXPECT_FLOAT_EQ (meterPeakDb (0.0f), -186.64f);
    EXPECT_FLOAT_EQ (meterPeakDb (dbToLevel (-95.0f)), -95.0f);
}

TEST (MeterModels, AHeldFullBarFallsToRestInFortyFramesOrFiveAtFullMeterSpeed)
{
    // A full bar needs 1 / 0.025 = 40 steps. At full speed the step is about 0.206: four steps
    // leave 0.177 and the fifth passes the end.
    for (const auto& [step, framesToRest] : { std::pair { 0.025f, 40 }, { MonitorGraph::decayStepForMeterSpeed (100.0f), 5 } })
    {
        SCOPED_TRACE (step);
        Models m;
        m.level.decayStep = step;
        m.level.update (1.0f, 1.0f);
        EXPECT_FLOAT_EQ (m.level.getEndY(), m.level.top);

        for (int k = 1; k < framesToRest; ++k)
        {
            m.level.update (0.0f, 1.0f);
            EXPECT_NEAR (m.level.position, 1.0f - step * (float) k, 1e-4f);
        }

        EXPECT_GT (m.level.position, 1e-3f);
        m.level.update (0.0f, 1.0f);
        EXPECT_LE (m.level.position, 1e-4f);
        // The 1e-4 allowed above is 0.03 on a track of 300, so a tolerance of 0.05 covers the
        // rounding gathered over the steps.
        EXPECT_GE (m.level.getEndY(), m.level.bottom - 0.05f);
    }
}

TEST (MeterModels, TheDecayFollowsTheFractionalFrameCountAndALouderFrameJumpsAtOnce)
{
    Models m;
    // The frame count of one update sets how far the bar has fallen at the next: the 2.5 given
    // here makes the following silent frame land at 1 - 0.0625 = 0.9375.
    m.level.update (1.0f, 2.5f);
    m.level.update (0.0f, 1.0f);
    EXPECT_NEAR (m.level.position, 1.0f - 0.025f * 2.5f, 1e-4f);

    m.level.update (0.0f, 1.0f);
    m.level.update (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (m.level.position, 1.0f);
}

TEST (MeterModels, DecayStepOfTheMeterSpeedControl)
{
    // The step is not proportional to the speed, and at speed 0 it is still above zero: a full bar
    // then takes about 329 frames to fall.
    for (const auto& [speed, step] : { std::pair { 0.0f, 0.0030395f }, { 40.0f, 0.0112314f }, { 50.0f, 0.0175306f }, { 100.0f, 0.2058313f } })
    {
        SCOPED_TRACE (speed);
        EXPECT_NEAR (MonitorGraph::decayStepForMeterSpeed (speed), step, 1e-7f);
    }
}

TEST (MeterModels, AVeryQuietLevelRaisesTheReadoutButLeavesTheBarAtRest)
{
    Models m;
    m.level.update (dbToLevel (-95.0f), 1.0f);
    m.refresh();
    // Bar and readout have different limits: -95 dB is too quiet to move the bar but still counts
    // as a peak for the text.
    EXPECT_EQ (m.level.position, 0.0f);
    EXPECT_FLOAT_EQ (m.level.getEndY(), m.level.bottom);
    EXPECT_EQ (m.levelReadout.getText(), "-95.0");

    // At or below the silence floor only the bar and the held level change.
    Models silent;
    // The silence level itself counts as silence, so the peak comparison excludes its limit.
    silent.level.update (meterSilenceLevel, 1.0f);
    EXPECT_FALSE (silent.level.peakChanged);
    EXPECT_EQ (silent.level.heldLevel, 0.0f);
    EXPECT_FLOAT_EQ (silent.level.getEndY(), silent.level.bottom);
    EXPECT_FLOAT_EQ (silent.levelReadout.heldValue.load(), -100.0f);
}

TEST (MeterModels, TheReadoutShowsOnlyLevelsTheFramesHad)
{
    // A quiet frame, then silence: the held level decays below the range, but the readout must
    // never read louder than the frame.
    Models quiet;
    quiet.level.update (dbToLevel (-95.0f), 1.0f);

    for (int k = 0; k < 400; ++k)
    {
        // The bar's position for this frame is 0, which also stands for -24 dB. A readout fed from
        // the decaying bar could therefore jump far above the -95 dB that was really there.
        quiet.level.update (0.0f, 1.0f);
        ASSERT_LE (quiet.levelReadout.heldValue.load(), -95.0f) << "frame " << k;
    }

    // A loud frame, a click on the readout, then silence while the bar falls: it keeps "-INF".
    Models loud;
    loud.level.update (0.5f, 1.0f);
    loud.refresh();
    loud.levelReadout.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &loud.levelReadout, &loud.levelReadout, {}, {}, {}, 1, false });

    for (int k = 0; k < 400; ++k)
    {
        loud.level.update (0.0f, 1.0f);
        // Refreshing on every frame brings out a peak raised by mistake: the bar needs about 30
        // frames to fall, during which its level is far above the reset value of -100.
        loud.refresh();
    }

    EXPECT_EQ (loud.levelReadout.getText(), "-INF");
    EXPECT_FLOAT_EQ (loud.levelReadout.heldValue.load(), -100.0f);
}

TEST (MeterModels, GainReductionFollowsEachFrameWithoutHold)
{
    Models m;
    m.gain.update (0.5f, 1.0f);
    m.gain.update (1.0f, 1.0f);
    // One frame at unity gain returns the bar to its anchor with no decay, while the readout keeps
    // the deepest reduction seen.
    EXPECT_FLOAT_EQ (m.gain.getEndY(), m.gain.top);
    EXPECT_FLOAT_EQ (m.gainReadout.heldValue.load(), -6.02f);

    // A reduction below 0.005 dB rounds to 0 and leaves the readout.
    Models slight;
    // Peaks are rounded to 0.01 dB: -0.004 becomes 0 and is no change, -0.006 becomes -0.01 and is
    // one.
    slight.gain.update (dbToLevel (-0.004f), 1.0f);
    EXPECT_FALSE (slight.gain.peakChanged);
    slight.gain.update (dbToLevel (-0.006f), 1.0f);
    EXPECT_TRUE (slight.gain.peakChanged);
}

TEST (MeterModels, ResetPutsTheLastBarEndOnTheAnchor)
{
    Models m;
    m.level.update (1.0f, 1.0f);
    m.gain.update (0.5f, 1.0f);
    m.level.reset();
    m.gain.reset();
    EXPECT_FLOAT_EQ (m.level.lastBarEnd, m.level.bottom);
    EXPECT_FLOAT_EQ (m.gain.lastBarEnd, m.gain.top);
    // Reset moves only the remembered bar end. The held position stays, so the level bar still
    // reaches the top.
    EXPECT_FLOAT_EQ (m.level.getEndY(), m.level.top);
}

TEST (MeterModels, InfiniteOrNaNValuesAndAZeroRangeGiveFiniteBars)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A range of 0 has no width to divide by, so the scale needs a finite answer of its own.
    for (const float range : { -24.0f, 0.0f })
    {
        SCOPED_TRACE (range);
        Models m (range);

        // The order matters: NaN, a normal level and silence each follow an infinite value
        // somewhere, which shows that the held state recovers from it.
        for (const float value : { inf, nan, 0.5f, inf, 0.0f })
        {
            m.level.update (value, 1.0f);
            m.gain.update (value, 1.0f);

            for (const GR_MonitorGraph* model : { static_cast<const GR_MonitorGraph*> (&m.level), static_cast<const GR_MonitorGraph*> (&m.gain) })
            {
                EXPECT_TRUE (std::isfinite (model->getEndY()));
                EXPECT_TRUE (std::isfinite (model->lastBarEnd));
                EXPECT_TRUE (std::isfinite (model->heldLevel));
            }
        }
    }

    Models m;
    m.level.update (inf, 1.0f);
    m.refresh();
    EXPECT_EQ (m.levelReadout.getText(), "INF");

    // The held infinite peak falls like one of +180 dB: 8.5 track lengths at 0.025 a frame.
    for (int k = 0; k < 339; ++k)
        m.level.update (0.0f, 1.0f);
    // After 339 steps 8.5 - 8.475 = 0.025 is left, so the bar is still 7.5 units above its anchor.
    EXPECT_LT (m.level.lastBarEnd, m.level.bottom);
    // Step 340 should bring the bar to rest; one more absorbs the rounding of so many
    // subtractions.
    m.level.update (0.0f, 1.0f);
    m.level.update (0.0f, 1.0f);
    EXPECT_GE (m.level.lastBarEnd, m.level.bottom);
}

//==============================================================================
TEST (LevelLabel, LevelTextsInTheirBands)
{
    // Two decimals below 10, one below 100, none from there on, and "INF" from 180. Halves go to
    // the even number: 122.5 gives 122 but 123.5 gives 124.
    for (const auto& [value, text] : { std::pair { -6.0f, "-6.00" }, { 9.99f, "9.99" }, { -12.5f, "-12.5" }, { -95.0f, "-95.0" }, { -100.0f, "-100" }, { 123.456f, "123" }, { 122.5f, "122" }, { 123.5f, "124" }, { 179.4f, "179" }, { 180.0f, "INF" }, { 200.0f, "INF" } })
    {
        SCOPED_TRACE (value);
        LevelLabel label (-100.0f);
        label.heldValue = value;
        label.showLevel();
        EXPECT_EQ (label.getText(), text);
    }
}

TEST (LevelLabel, GainReductionTextsInTheirBands)
{
    // The same bands for negative values, with "-inf" from -180 downwards; -150.5 again rounds to
    // the even -150.
    for (const auto& [value, text] : { std::pair { -6.0f, "-6.00" }, { -9.99f, "-9.99" }, { -12.5f, "-12.5" }, { -100.0f, "-100" }, { -150.5f, "-150" }, { -180.0f, "-inf" }, { -186.64f, "-inf" } })
    {
        SCOPED_TRACE (value);
        LevelLabel label (0.0f);
        label.heldValue = value;
        label.showGainReduction();
        EXPECT_EQ (label.getText(), text);
    }
}

TEST (LevelLabel, APeakAboveZeroLatchesTheAccentUntilClicked)
{
    LevelLabel label (-100.0f);
    label.setColour (juce::Label::textColourId, lightColour);

    label.heldValue = 0.5f;
    label.showLevel();
    EXPECT_TRUE (label.clipped.load());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), accentColour);

    // A later peak below zero must not clear the accent colour; that is left to a click.
    label.heldValue = -10.0f;
    label.showLevel();
    EXPECT_EQ (label.findColour (juce::Label::textColourId), accentColour);

    const auto click = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &label, &label, {}, {}, {}, 1, false);
    label.mouseDown (click);
    EXPECT_FALSE (label.clipped.load());
    EXPECT_EQ (label.getText(), "-INF");
    EXPECT_FLOAT_EQ (label.heldValue.load(), -100.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), lightColour);

    // The click picks the text colour from pluginOn, so with the plugin off it restores grey
    // instead of the light colour.
    label.pluginOn = false;
    label.mouseDown (click);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), greyColour);

    LevelLabel gain (0.0f);
    gain.heldValue = -12.0f;
    // A click restores the value the label was built with: 0 here, shown as "0.0", where the label
    // built with -100 shows "-INF".
    gain.mouseDown (click);
    EXPECT_EQ (gain.getText(), "0.0");
    EXPECT_FLOAT_EQ (gain.heldValue.load(), 0.0f);
}

TEST (LevelLabel, IsOpaqueAndPaintsTheDarkPanel)
{
    LevelLabel label (-100.0f);
    label.setBounds (0, 0, 30, 20);
    // JUCE does not paint what lies behind an opaque component, so the label has to fill its whole
    // area itself.
    EXPECT_TRUE (label.isOpaque());

    // The image starts out cleared to transparent, so a dark pixel can only come from the label.
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    juce::Graphics g (image);
    label.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (1, 1), darkColour);
}
