/*
 * Runs the gain, input and output meters against a real processor, its meter feed and a scripted
 * clock. Most tests push closed frames into the feed, advance the meters through handleVBlank or
 * consumePendingFrames with hand-picked times, then read the bar models, the readouts, the feed's
 * pending counts or painted pixels. Layout has to come before anything that reads positions or
 * pixels, and the GUI scale has to be set before layout. The remaining tests cover registration
 * with the processor, the rulers, and resets caused by showing the meters or by a prepare on
 * another thread.
 */
#include <gtest/gtest.h>

#include "controls/GuiScale.h"
#include "graph/GainMonitors.h"
#include "gui/GuiTestSupport.h"
#include "processor/Constants.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <thread>

namespace
{
    /** The meters of a prepared processor with `channels` main channels, the grid set as the
        editor sets it (range -24 dB, step 3 dB) and a scripted clock at 1000 ms. */
    struct MetersFixture
    {
        explicit MetersFixture (int channels = 2)
            : fixture (ProcessorFixture::Setup { channels })
        {
            // Both ruler spacing and bar range come from the processor, so the step is in place
            // before any layout or paint reads it.
            processor().graphGridStep = 3.0f;
            meters = std::make_unique<GainMonitors> (processor());
            meters->levelGradient = juce::ColourGradient (accentColour, 0.0f, 6.0f, juce::Colour (0xbf559851), 0.0f, -200.0f, false);
        }

        QorWrenAudioProcessor& processor() { return *fixture.processor; }
        MeterFeed& feed() { return processor().meterFeed; }

        /** One closed frame on `channel` of the feed, of points (level, level, gain). */
        void pushFrame (int channel, float level, float gain)
        {
            // Pushes exactly one frame's worth of points, so each call adds one pending frame on
            // that channel and leaves no half-filled frame behind.
            for (int i = 0; i < meterFrameLength (48000.0); ++i)
                feed().pushMeterPoint (channel, { level, level, gain }, 48000.0);
        }

        /** Lays the strip out as the editor does for its right section at the current GUI scale. */
        void layOut (float x = 822.0f)
        {
            // The scale is read at the time of the call, so a ScopedGuiScale must already be
            // alive, and a changed scale needs another layOut.
            const float s = getGuiScale().scale;
            meters->setMeterBounds (x * s, 78.0f * s, 100.0f * s, 301.0f * s);
        }

        // Declaration order matters here: the clock is scripted before the processor and the
        // meters are built, and destruction runs in reverse, so the meters go while the processor
        // they refer to still exists.
        GuiTest::ScopedHiResClock clock { 1000.0 };
        ProcessorFixture fixture;
        std::unique_ptr<GainMonitors> meters;
    };
}

TEST (GainMonitors, RegistersWithTheProcessorWhileItExists)
{
    ProcessorFixture fixture;
    auto& p = *fixture.processor;

    {
        GainMonitors meters (p);
        EXPECT_EQ (p.levelMeters.load(), &meters);
        EXPECT_TRUE (p.levelMetersEnabled.load());
        EXPECT_TRUE (meters.isOpaque());

        // Only the rulers are children of the meters. Captions, readouts and the source toggle are
        // placed beside the strip, which is why the layout test checks those in the parent's
        // coordinates.
        ASSERT_EQ (meters.getNumChildComponents(), 3);
        EXPECT_EQ (meters.getChildComponent (0), &meters.gainReductionRuler);
        EXPECT_EQ (meters.getChildComponent (1), &meters.inputRuler);
        EXPECT_EQ (meters.getChildComponent (2), &meters.outputRuler);

        // Each flag starts as the opposite of the expected answer, so the test cannot pass on
        // values the getter never wrote.
        bool clicksSelf = true, clicksChildren = false;
        meters.inputRuler.getInterceptsMouseClicks (clicksSelf, clicksChildren);
        EXPECT_FALSE (clicksSelf);
        EXPECT_TRUE (clicksChildren);
    }

    // The inner scope has ended, so the destructor must have withdrawn both the pointer and the
    // flag while the processor lives on.
    EXPECT_EQ (p.levelMeters.load(), nullptr);
    EXPECT_FALSE (p.levelMetersEnabled.load());
}

TEST (GainMonitors, LayoutTablesAtScalesOneAndTwoInMonoAndStereo)
{
    for (const float s : { 1.0f, 2.0f })
        for (const int channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String ("scale ") + juce::String (s) + ", channels " + juce::String (channels));
            GuiTest::ScopedGuiScale scale (s);
            MetersFixture m (channels);
            auto& meters = *m.meters;
            m.layOut();

            // The channels share a column 30 units wide, so a bar slot is 30 in mono and 15 in
            // stereo. One scaled unit of each slot stays free: at scale 2 in stereo the slot is 30
            // px and the bar 28 px.
            const float b = channels == 1 ? 30.0f * s : 15.0f * s;
            EXPECT_FLOAT_EQ (meters.barThickness, b - s);
            EXPECT_FLOAT_EQ (meters.trackThickness, b - s);
            EXPECT_FLOAT_EQ (meters.gradientScale, 6.0f * s);
            EXPECT_FLOAT_EQ (meters.restLimit, 301.0f * s - s / 2.0f);

            for (int i = 0; i < channels; ++i)
            {
                // Bars are centred in their slots. In stereo at scale 1 the centres are 7.5 and
                // 22.5 for gain reduction, 42.5 and 57.5 for input, 77.5 and 92.5 for output.
                const float centre = (float) i * b + b / 2.0f;
                EXPECT_FLOAT_EQ (meters.gainReductionModels[i].xCentre, centre);
                EXPECT_FLOAT_EQ (meters.inputModels[i].xCentre, 35.0f * s + centre);
                EXPECT_FLOAT_EQ (meters.outputModels[i].xCentre, 70.0f * s + centre);
                // Half a scaled unit is kept free at both ends of the 301 high strip: at scale 1
                // the bar runs from 0.5 to 300.5, which leaves 300.
                EXPECT_FLOAT_EQ (meters.inputModels[i].usableHeight, 300.0f * s);
                EXPECT_FLOAT_EQ (meters.inputModels[i].top, s / 2.0f);
                EXPECT_FLOAT_EQ (meters.inputModels[i].bottom, 301.0f * s - s / 2.0f);
            }

            const int x = (int) (822.0f * s);
            // The top edge is truncated, not rounded: at scale 1, 78 + 20 - 0.5 = 97.5 becomes 97,
            // and at scale 2 it is exactly 195.
            EXPECT_EQ (meters.getBounds(), juce::Rectangle<int> (x, (int) (78.0f * s + 20.0f * s - s / 2.0f),
                                                                 (int) (100.0f * s), (int) (301.0f * s)));
            EXPECT_EQ (meters.sourceToggle.getBounds(), juce::Rectangle<int> (x + (int) (35.0f * s), (int) (405.0f * s),
                                                                              (int) (30.0f * s), (int) (16.0f * s)));

            // Rulers are children, so their x counts from the strip's own left edge and does not
            // include the 822 offset.
            EXPECT_EQ (meters.gainReductionRuler.getBounds(), juce::Rectangle<int> (0, (int) s, (int) (30.0f * s), (int) (300.0f * s)));
            EXPECT_EQ (meters.inputRuler.getX(), (int) (35.0f * s));
            EXPECT_EQ (meters.outputRuler.getX(), (int) (70.0f * s));

            const int captionY = (int) (78.0f * s - 14.0f * s);
            EXPECT_EQ (meters.gainReductionCaption.getBounds(), juce::Rectangle<int> (x, captionY, (int) (30.0f * s), (int) (14.0f * s)));
            EXPECT_EQ (meters.inputCaption.getX(), x + (int) (35.0f * s));
            EXPECT_EQ (meters.outputCaption.getX(), x + (int) (70.0f * s));

            EXPECT_FLOAT_EQ (meters.inputReadout.getFont().getHeight(), 10.0f * s);
            EXPECT_FLOAT_EQ (meters.gainReductionCaption.getFont().getHeight(), 11.0f * s);
        }
}

TEST (GainMonitors, InitLabelsGivesTheFirstTextsAndColours)
{
    MetersFixture m;
    m.meters->initLabels();
    EXPECT_EQ (m.meters->gainReductionReadout.getText(), "0.0");
    EXPECT_EQ (m.meters->inputReadout.getText(), "-INF");
    EXPECT_EQ (m.meters->outputReadout.getText(), "-INF");
    EXPECT_EQ (m.meters->inputCaption.getText(), "IN");
    EXPECT_EQ (m.meters->outputCaption.getText(), "OUT");
    EXPECT_EQ (m.meters->gainReductionCaption.getText(), "GR");
    EXPECT_EQ (m.meters->inputReadout.findColour (juce::Label::textColourId), lightColour);
    EXPECT_EQ (m.meters->outputCaption.findColour (juce::Label::textColourId), m.meters->captionColour);
    EXPECT_EQ (m.meters->inputReadout.getJustificationType(), juce::Justification::centred);
}

TEST (GainMonitors, RulerGradientStopsForOneAndTwoChannelsFollowTheCurrentCount)
{
    GuiTest::ScopedGuiScale scale (1.0f);
    MetersFixture m (1);
    m.layOut();

    // Flattens a gradient into position and ARGB pairs, so that a mismatch in number, place or
    // colour of the stops shows up in one comparison.
    const auto stops = [] (const juce::ColourGradient& gradient)
    {
        std::vector<std::pair<double, juce::uint32>> result;
        for (int i = 0; i < gradient.getNumColours(); ++i)
            result.emplace_back (gradient.getColourPosition (i), gradient.getColour (i).getARGB());
        return result;
    };

    using Stops = std::vector<std::pair<double, juce::uint32>>;
    // A tick is strongest at the centre of each bar and fades to nothing at the edges. One channel
    // peaks at 0.5 of the 30 px width; two channels peak at 0.25 and 0.75, which are the bar
    // centres 7.5 and 22.5.
    EXPECT_EQ (stops (m.meters->inputRuler.gradient), (Stops { { 0.0, 0x00504f4e }, { 0.5, 0xbf504f4e }, { 1.0, 0x00504f4e } }));
    EXPECT_TRUE (m.meters->inputRuler.gradient.isRadial == false);
    EXPECT_EQ (m.meters->inputRuler.gradient.point2, juce::Point<float> (30.0f, 0.0f));

    // The editor's bus change: the next layout takes the new count.
    m.processor().mainChannelCount = 2;
    m.layOut();
    EXPECT_EQ (stops (m.meters->outputRuler.gradient),
               (Stops { { 0.0, 0x00504f4e }, { 0.25, 0xbf504f4e }, { 0.5, 0x00504f4e }, { 0.75, 0xbf504f4e }, { 1.0, 0x00504f4e } }));
    EXPECT_FLOAT_EQ (m.meters->outputRuler.tickThickness, 0.5f);
    EXPECT_FLOAT_EQ (m.meters->outputRuler.zeroReference, 300.0f);
    EXPECT_FLOAT_EQ (m.meters->outputRuler.usableHeight, 300.0f);
}

TEST (GainMonitors, RulerTicksSitOnTheGridStepsAndAZeroStepDrawsNone)
{
    GuiTest::ScopedGuiScale scale (2.0f);
    MetersFixture m (2);
    m.layOut();
    auto& ruler = m.meters->inputRuler;

    // At -24 dB and a 3 dB step the -3 dB tick lies 1/8 of the usable height below 0 dB.
    const int tickY = (int) (600.0f - 21.0f / 24.0f * 600.0f);
    // With 600 px for 24 dB, the -3 dB tick is at 600 - 525 = 75 and the next one at 150, so row
    // 95 is empty. Column 15 is the centre of the first bar in a 60 px ruler, and column 30 is the
    // clear stop between the bars.
    const auto image = GuiTest::paintComponent (ruler);
    EXPECT_GT (image.getPixelAt (15, tickY).getAlpha(), 0x30);
    EXPECT_EQ (image.getPixelAt (15, tickY + 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, tickY).getAlpha(), 0) << "faded between the two bars";

    // What counts here is that painting returns. Steps of zero or below never advance a sweep, and
    // 1e-7 would mean 240 million levels over 24 dB.
    for (const float step : { 0.0f, -3.0f, 1.0e-7f })
    {
        SCOPED_TRACE (step);
        m.processor().graphGridStep = step;
        GuiTest::paintComponent (ruler);
    }
}

TEST (GainMonitors, PaintsTracksBarsAndTheBackground)
{
    GuiTest::ScopedGuiScale scale (1.0f);
    MetersFixture m (2);
    m.layOut();
    m.meters->setVisible (true);

    m.pushFrame (0, 1.0f, 0.5f);
    // The scripted clock stood at 1000 when the meters were built, so 1020 is past the 15 ms gate
    // and the pushed frame is consumed.
    m.meters->handleVBlank (1020.0);

    const auto image = GuiTest::paintComponent (*m.meters);
    // A gain of 0.5 is about -6 dB, a quarter of the 24 dB range, so this bar hangs roughly 75 px
    // down from the top and row 30 lies inside it.
    GuiTest::expectPixelNear (image, 7, 30, accentColour); // gain-reduction bar of channel 0
    GuiTest::expectPixelNear (image, 32, 150, darkColour); // between the columns
    // Row 150 is below the gain-reduction bar, so column 28 shows a bare track to compare with.
    // Channel 1 got no frame, so column 57 must differ from the full bar at column 42.
    EXPECT_NE (image.getPixelAt (42, 150), image.getPixelAt (28, 150)) << "the input bar of channel 0";
    EXPECT_NE (image.getPixelAt (57, 150), image.getPixelAt (42, 150)) << "only the track of channel 1";
}

TEST (GainMonitors, VerticalBlanksConsumeAfterFifteenMillisecondsAndRestWhileOff)
{
    GuiTest::ScopedGuiScale scale (1.0f);
    MetersFixture m (2);
    auto& meters = *m.meters;
    m.layOut();
    meters.setVisible (true);
    EXPECT_FALSE (meters.vblank.isEmpty());

    m.pushFrame (0, 1.0f, 0.5f);
    m.pushFrame (1, 1.0f, 0.5f);

    meters.handleVBlank (1015.0);
    EXPECT_FLOAT_EQ (meters.inputModels[0].position, 0.0f) << "15 ms is within the gate";
    // A blank inside the gate must leave the time untouched. If it were moved forward, a display
    // refreshing faster than every 15 ms would never get past the gate.
    EXPECT_EQ (meters.lastConsumeTime, 1000.0);

    meters.handleVBlank (1020.0);
    EXPECT_FLOAT_EQ (meters.inputModels[0].position, 1.0f);
    // The 20 ms since the last consume fit a frame of 1000/60 ms: 20 / 16.67 = 1.2, so one frame
    // is taken and 0.2 is carried to the next blank.
    EXPECT_NEAR (meters.framePacer.getCarriedFraction(), 0.2, 1e-9);

    // Switched off: the engine feeds silence, the bars fall to rest, then refreshing stops.
    meters.pluginOff = true;
    double now = 1020.0;
    int framesToIdle = 0;

    // No frame is pushed in this loop, so the bars sink by their own fall of 0.025 per frame: 1.0
    // / 0.025 = 40 frames, plus up to two for the carried fraction and the rest check. The cap of
    // 100 turns a bar that never rests into a failure, not a hang.
    while (! meters.idle && framesToIdle < 100)
    {
        now += MeterFramePacer::frameMs;
        meters.handleVBlank (now);
        ++framesToIdle;
    }

    EXPECT_TRUE (meters.idle);
    EXPECT_GE (framesToIdle, 40);
    EXPECT_LE (framesToIdle, 42);

    // This frame stays in the feed while the meters are idle, and it is the one that brings the
    // bar back to 1.0 once the plugin is on again.
    m.pushFrame (0, 1.0f, 0.5f);
    now += 100.0;
    meters.handleVBlank (now);
    EXPECT_TRUE (meters.idle);
    EXPECT_LE (meters.inputModels[0].position, 0.0f) << "nothing is consumed while idle";

    // Switched on: the next display frame resumes with the frame that waited.
    meters.pluginOff = false;
    now += 20.0;
    meters.handleVBlank (now);
    EXPECT_FALSE (meters.idle);
    EXPECT_FLOAT_EQ (meters.inputModels[0].position, 1.0f);
}

TEST (GainMonitors, OneFramePerChannelIsTakenHoweverManyAreDue)
{
    MetersFixture m (2);
    m.layOut();
    m.pushFrame (0, 0.5f, 1.0f);
    m.pushFrame (0, 0.25f, 1.0f);
    m.pushFrame (0, 0.125f, 1.0f);

    m.meters->consumePendingFrames (2.0);
    // The held level has already fallen for the two frames due, while position still shows the
    // drawn bar. A level of 0.5 is -6.02 dB, position 0.749; less 0.05 that is 0.699, or -7.22 dB,
    // a held level of about 0.435.
    EXPECT_NEAR (m.meters->inputModels[0].heldLevel, std::pow (10.0f, (1.0f - (m.meters->inputModels[0].position - 0.025f * 2.0f)) * -24.0f / 20.0f), 1e-6f);
    EXPECT_FLOAT_EQ (m.meters->inputReadout.heldValue.load(), -6.02f);
    // Three frames were queued and two were due, so one remains. The readout shows the first
    // frame's 0.5, as 20 * log10 (0.5) = -6.02.
    EXPECT_EQ (m.feed().getMeterFifo (0).getPendingFrames(), 1);

    m.meters->consumePendingFrames (0.4);
    EXPECT_EQ (m.feed().getMeterFifo (0).getPendingFrames(), 1) << "less than half a frame is carried";
}

TEST (GainMonitors, ShowingResetsTheBarsAndPendingFramesAndHidingDetaches)
{
    MetersFixture m (2);
    m.layOut();
    m.meters->setVisible (true);
    m.pushFrame (0, 1.0f, 0.5f);
    m.meters->consumePendingFrames (1.0);
    m.pushFrame (0, 1.0f, 0.5f);
    m.pushFrame (1, 1.0f, 0.5f);

    // Called directly while the meters are already visible, so the reset is checked on bars that
    // have moved and on channels with frames waiting.
    m.meters->visibilityChanged();
    // The two kinds of bar rest at opposite ends: level bars at the bottom, gain-reduction bars at
    // the top.
    EXPECT_FLOAT_EQ (m.meters->inputModels[0].lastBarEnd, m.meters->inputModels[0].bottom);
    EXPECT_FLOAT_EQ (m.meters->gainReductionModels[0].lastBarEnd, m.meters->gainReductionModels[0].top);
    EXPECT_EQ (m.feed().getMeterFifo (0).getPendingFrames(), 0);
    EXPECT_EQ (m.feed().getMeterFifo (1).getPendingFrames(), 0);
    EXPECT_FALSE (m.meters->vblank.isEmpty());

    // The reset moves only the reader's counts, in place; consuming allocates nothing either.
    {
        // Pushed before the counting scope opens, so that only the reset and the two blanks are
        // measured.
        m.pushFrame (0, 0.5f, 0.5f);
        AllocationCounter::Scope scope;
        m.meters->visibilityChanged();
        m.meters->handleVBlank (1100.0);
        m.meters->handleVBlank (1120.0);
        EXPECT_EQ (scope.count(), 0u);
    }

    m.meters->setVisible (false);
    EXPECT_TRUE (m.meters->vblank.isEmpty());
    EXPECT_TRUE (m.processor().levelMetersEnabled.load()) << "hidden meters are still fed";
}

TEST (GainMonitors, PrepareOnTheHostsThreadResetsTheMetersOnlyOnTheMessageThread)
{
    MetersFixture m (2);
    m.layOut();
    m.meters->setVisible (true);
    m.pushFrame (0, 1.0f, 0.5f);
    m.pushFrame (0, 1.0f, 0.5f);

    std::thread host ([&]
                      { m.processor().prepareToPlay (48000.0, 256); });
    // Joining first guarantees that prepareToPlay has finished, so the two frames still pending
    // show that it left the reset to the message thread.
    host.join();
    EXPECT_EQ (m.feed().getMeterFifo (0).getPendingFrames(), 2);

    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_EQ (m.feed().getMeterFifo (0).getPendingFrames(), 0);

    // Meters closed before the posted call arrives are not reached.
    m.pushFrame (0, 1.0f, 0.5f);
    std::thread again ([&]
                       { m.processor().prepareToPlay (48000.0, 128); });
    again.join();
    // The meters are destroyed between the posting and the delivery of the reset, so the call has
    // to find out at delivery that they are gone.
    m.meters.reset();
    EXPECT_TRUE (GuiTest::pumpMessageLoop());
}

TEST (GainMonitors, PaintsBeforeTheEditorGivesTheLevelGradient)
{
    // Built without MetersFixture because that fixture assigns levelGradient in its constructor,
    // and this test needs a paint before anyone has.
    ProcessorFixture fixture;
    GainMonitors meters (*fixture.processor);
    meters.setMeterBounds (0.0f, 30.0f, 100.0f, 301.0f);
    meters.inputModels[0].update (1.0f, 1.0f);

    const auto image = GuiTest::paintComponent (meters);
    GuiTest::expectPixelNear (image, 50, 150, darkColour, 12);
}
