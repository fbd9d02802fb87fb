/*
 * Drives the graph's threshold handle with built mouse events and checks that the control, both
 * curves, the drawn path, the marker and the dot agree on the value. Most tests make a GraphRig,
 * wrap it in a Pointer where the mouse is needed, and call the handle's callbacks directly. At
 * scale 1 the dot moves on a diagonal where x + y = 390, from x = 45 at the zoom floor to x = 345
 * at 0 dB. The default rig has a -24 dB floor and a -12 dB threshold, so its dot starts at 45 +
 * 300 * 12 / 24 = 195. The last test uses a real processor instead and runs audio blocks.
 */
#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"
#include "graph/GraphTestSupport.h"

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <cmath>

using GraphTest::GraphRig;

namespace
{
    // Far from construction, so that the first press is no double click.
    constexpr juce::int64 start = 2'000'000'000'000;

    // Keeps its own time for the events and the wall clock, so the gaps between presses do not
    // depend on how fast the test runs. It refers to the rig, which therefore has to be declared
    // first.
    struct Pointer
    {
        GraphRig& rig;
        GuiTest::ScopedWallClock clock { start };
        juce::int64 time = start + 1000;

        // The event carries the current time without advancing it. Drags and releases thus share
        // the time of their press, and a caller that needs a fresh time steps it first.
        juce::MouseEvent at (float x, float y, juce::ModifierKeys mods = {})
        {
            return GuiTest::makeMouseEvent (rig.handle(), x, y, mods, time);
        }

        void press (float x, float y, juce::ModifierKeys mods = {})
        {
            // A full second lies between presses, well outside the 400 ms in which a second press
            // starts no gesture, so a test can press again and get a new drag.
            time += 1000;
            clock.set (time);
            rig.handle().mouseDown (at (x, y, mods));
        }

        void drag (float x, float y, juce::ModifierKeys mods = {}) { rig.handle().mouseDrag (at (x, y, mods)); }
        void release (float x, float y) { rig.handle().mouseUp (at (x, y)); }

        void wheel (float deltaY, juce::ModifierKeys mods = {})
        {
            juce::MouseWheelDetails w {};
            w.deltaY = deltaY;
            // One millisecond makes this a new event. The handle drops a wheel event it has
            // already handled, so without the step a run of turns would count once.
            ++time;
            rig.handle().mouseWheelMove (at (rig.handle().dot.getCentreX(), rig.handle().dot.getCentreY(), mods), w);
        }
    };

    double thresholdOf (GraphRig& rig) { return rig.thresholdControl.getValue(); }

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
}

TEST (ThresholdHandle, SetThresholdDbReachesTheControlBothCurvesTheCurveViewAndTheMarker)
{
    GraphRig rig;

    // Reads the handle's guard flag from inside the slider's callback. Seeing it set shows that
    // the control notifies before setThresholdDb returns, and that the handle marks the change as
    // its own during that time.
    struct GuardProbe : juce::Slider::Listener
    {
        explicit GuardProbe (ThresholdHandle& h) : handle (h) {}
        void sliderValueChanged (juce::Slider*) override { guardSeen = handle.settingControl; }
        ThresholdHandle& handle;
        bool guardSeen = false;
    } probe (rig.handle());

    rig.thresholdControl.addListener (&probe);
    // Cleared by hand, so that finding the flag set below proves that setThresholdDb raised it.
    rig.dspCurve.settingsChanged = false;
    // A derived value of the engine's curve. It must stay as it is until applyPendingSettings
    // runs, which the comparison below checks.
    const float dspKneeBefore = rig.dspCurve.kneeLowLevel;

    rig.handle().setThresholdDb (-30.0f);
    // The probe is destroyed before the rig, so the rig's control must not keep a pointer to it.
    rig.thresholdControl.removeListener (&probe);

    EXPECT_EQ (thresholdOf (rig), -30.0);
    EXPECT_TRUE (probe.guardSeen);
    EXPECT_FALSE (rig.handle().settingControl);

    // The engine's curve takes the setting and its change flag; its own thread derives the rest.
    const float n = normalisedThreshold (-30.0f);
    EXPECT_EQ (rig.dspCurve.threshold.load(), n);
    EXPECT_TRUE (rig.dspCurve.settingsChanged.load());
    EXPECT_EQ (rig.dspCurve.kneeLowLevel, dspKneeBefore);
    rig.dspCurve.applyPendingSettings();
    EXPECT_EQ (rig.dspCurve.hardKneeThreshold, n);

    // The graph's curve is derived at once, and the path shows it: 0 dB in gives
    // -30 + 30 / 4 = -22.5 dB out, 1.5 / 24 of the box.
    EXPECT_EQ (rig.graphCurve.threshold.load(), n);
    EXPECT_EQ (rig.graphCurve.hardKneeThreshold, n);
    const auto points = GraphTest::pathPoints (rig.view.path);
    ASSERT_FALSE (points.empty());
    EXPECT_NEAR (points.back().y, 300.0f - 300.0f * 1.5f / 24.0f, 1e-3f);

    EXPECT_EQ (rig.marker.threshold, -30.0f);
    // 301 * 30 / 24 + 1 = 377.25, which is past the end of the 301 px scale: the marker is not
    // held at the floor.
    EXPECT_FLOAT_EQ (rig.marker.centre, 301.0f * -30.0f / -24.0f + 1.0f);
    EXPECT_EQ (rig.handle().label.getText(), rig.thresholdControl.getTextFromValue (-30.0));
}

// Each pointer position names two places on the diagonal, x itself and 390 - y, and the smaller
// wins. For (215, 195) these are 215 and 195, so the dot stays at 195 and the threshold at -24 +
// 24 * 150 / 300 = -12 dB.
TEST (ThresholdHandle, DragFollowsTheDiagonalWithTheSmallerImpliedX)
{
    GraphRig rig;
    Pointer pointer { rig };
    auto& h = rig.handle();

    // The press hits the dot's exact centre, so there is no grab offset and the expected centres
    // below can be read straight from the pointer positions.
    pointer.press (195, 195);
    EXPECT_EQ (rig.thresholdControl.begun, 1);

    // A drag at the press position does nothing.
    pointer.drag (195, 195, button);
    EXPECT_EQ (thresholdOf (rig), -12.0);
    EXPECT_FALSE (h.label.isVisible());

    struct Case
    {
        float x, y, centre;
    };
    const Case cases[] {
        { 205, 185, 205 }, // along the diagonal
        { 215, 195, 195 }, // right only: the y coordinate implies the smaller x
        { 195, 175, 195 }, // up only: the x coordinate is the smaller
        { 215, 175, 215 },
        { 175, 205, 175 }, // down-left along the diagonal
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // The cases share one press but do not add up: the dot's place follows from where the
        // pointer is now, not from the previous case.
        pointer.drag (c.x, c.y, button);
        EXPECT_FLOAT_EQ (h.dot.getCentreX(), c.centre);
        EXPECT_FLOAT_EQ (h.dot.getCentreX() + h.dot.getCentreY(), 390.0f);
        EXPECT_NEAR (thresholdOf (rig), -24.0 + 24.0 * (c.centre - 45.0) / 300.0, 0.005);
    }

    EXPECT_TRUE (h.label.isVisible());
    EXPECT_EQ (h.alpha, h.hoverAlpha);

    pointer.release (175, 205);
    EXPECT_EQ (rig.thresholdControl.ended, 1);
}

// The two floors lie on either side of the control's -60 dB minimum. With -90 that minimum is at x
// = 45 + 300 * 30 / 90 = 145, inside the box; with -24 it is at 45 - 300 * 36 / 24 = -405, far to
// its left.
TEST (ThresholdHandle, DragBeyondTheEndsClampsToZeroAndMinus60)
{
    for (float z : { -90.0f, -24.0f })
    {
        SCOPED_TRACE (z);
        GraphRig rig (1.0f, z);
        Pointer pointer { rig };
        auto& h = rig.handle();
        const float c = h.dot.getCentreX();

        pointer.press (c, 390 - c);
        pointer.drag (c + 1000, 390 - c - 1000, button);
        EXPECT_EQ (thresholdOf (rig), 0.0);
        EXPECT_FLOAT_EQ (h.dot.getCentreX(), 345.0f);
        EXPECT_TRUE (h.dotVisible.load());

        pointer.drag (c - 1000, 390 - c + 1000, button);
        EXPECT_EQ (thresholdOf (rig), -60.0);
        EXPECT_FLOAT_EQ (h.dot.getCentreX(), 45.0f + 300.0f * (z + 60.0f) / z);

        // On a -24 dB floor -60 dB lies outside the box: the dot and the knee handle hide.
        EXPECT_EQ (h.dotVisible.load(), z < -60.0f);
        EXPECT_EQ (rig.handles.kneeHandle.isVisible(), z < -60.0f);
        // A hidden dot has to let the mouse through as well, or it would go on taking clicks where
        // nothing is drawn.
        EXPECT_EQ (h.hitTest ((int) h.dot.getCentreX(), (int) h.dot.getCentreY()), z < -60.0f);
    }
}

// On the -24 dB floor, -6 dB lies at x = 45 + 300 * 18 / 24 = 270 and y = 390 - 270 = 120, the
// centre of the 15 px square expected below.
TEST (ThresholdHandle, CtrlClickSetsExactlyMinus6AndIgnoresTheRestOfThePress)
{
    GraphRig rig;
    Pointer pointer { rig };
    auto& h = rig.handle();

    pointer.press (195, 195, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (thresholdOf (rig), -6.0);
    EXPECT_EQ (rig.graphCurve.threshold.load(), normalisedThreshold (-6.0f));
    EXPECT_EQ (rig.dspCurve.threshold.load(), normalisedThreshold (-6.0f));
    EXPECT_EQ (h.dot, juce::Rectangle<float> (262.5f, 112.5f, 15.0f, 15.0f));
    EXPECT_TRUE (rig.view.dirty.load());
    EXPECT_EQ (rig.marker.threshold, -6.0f);

    // If it were followed, the first drag alone would pull the threshold down to -24 + 24 * 55 /
    // 300 = -19.6 dB.
    pointer.drag (100, 290, button);
    pointer.drag (300, 90, button);
    EXPECT_EQ (thresholdOf (rig), -6.0);

    pointer.release (300, 90);
    // The reset is still one complete gesture: the press begins it and the release ends it, even
    // though the drags between them are ignored.
    EXPECT_EQ (rig.thresholdControl.begun, 1);
    EXPECT_EQ (rig.thresholdControl.ended, 1);
    EXPECT_FALSE (h.ctrlReset.load());

    // The next press drags again.
    pointer.press (270, 120);
    pointer.drag (260, 130, button);
    EXPECT_LT (thresholdOf (rig), -6.0);
}

// The dot starts at 305. A plain drag of 10 px takes it to 315, 20 px with shift take it to 317,
// and 10 px without shift to 327. By then the pointer is at 345, so the dot trails it by the 18 px
// that shift held back.
TEST (ThresholdHandle, ShiftSlowsTheDragTenfoldAndChangingItNeverJumps)
{
    GraphRig rig (1.0f, -90.0f);
    Pointer pointer { rig };
    auto& h = rig.handle();
    const float c = h.dot.getCentreX();

    pointer.press (c, 390 - c);
    pointer.drag (c + 10, 390 - c - 10, button);
    const float afterPlain = h.dot.getCentreX();
    EXPECT_FLOAT_EQ (afterPlain, c + 10);

    // Shift pressed mid-drag: the dot stays where it is, then moves a tenth as far.
    h.modifierKeysChanged (shift);
    pointer.drag (c + 10, 390 - c - 10, shift);
    EXPECT_FLOAT_EQ (h.dot.getCentreX(), afterPlain);
    pointer.drag (c + 30, 390 - c - 30, shift);
    EXPECT_FLOAT_EQ (h.dot.getCentreX(), afterPlain + 2.0f);

    // Shift released: again no jump, then full speed.
    const float afterFine = h.dot.getCentreX();
    h.modifierKeysChanged (button);
    pointer.drag (c + 30, 390 - c - 30, button);
    EXPECT_FLOAT_EQ (h.dot.getCentreX(), afterFine);
    pointer.drag (c + 40, 390 - c - 40, button);
    EXPECT_FLOAT_EQ (h.dot.getCentreX(), afterFine + 10.0f);
}

TEST (ThresholdHandle, EdgeFadeOverTheLast25PixelsAndHiddenBelowTheFloor)
{
    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        GraphRig rig (s);
        auto& h = rig.handle();
        auto& knee = rig.handles.kneeHandle;

        // -23 dB on a -24 dB floor: centre y 332.5 s.
        GraphTest::setCurve (rig.graphCurve, -23.0f, 4.0f);
        rig.handles.updateHandle (0);
        ASSERT_NEAR (h.dot.getCentreY(), 332.5f * s, 0.01f);
        // The fade is reckoned from a whole pixel. At scale 1, 332.5 becomes 332 and the fade is 1
        // - 12 / 25 = 0.52; at scale 2, 665 is whole already and the fade is 1 - 25 / 50 = 0.5.
        const float cy = std::floor (h.dot.getCentreY());
        EXPECT_NEAR (h.edgeFade, 1.0f - (cy - 320.0f * s) / (25.0f * s), 1e-6f);
        EXPECT_NEAR (knee.edgeFade, h.edgeFade, 1e-6f);
        if (s == 1.0f)
        {
            EXPECT_NEAR (h.edgeFade, 0.52f, 1e-6f);
        }

        GraphTest::setCurve (rig.graphCurve, -12.0f, 4.0f);
        rig.handles.updateHandle (0);
        EXPECT_EQ (h.edgeFade, 1.0f);

        GraphTest::setCurve (rig.graphCurve, -30.0f, 4.0f);
        rig.handles.updateHandle (0);
        EXPECT_FALSE (h.dotVisible.load());
        EXPECT_FALSE (knee.isVisible());

        // Painted nothing while hidden.
        EXPECT_TRUE (GuiTest::isTransparentAt (GuiTest::paintComponent (h), (int) h.dot.getCentreX(), (int) h.dot.getCentreY()));

        GraphTest::setCurve (rig.graphCurve, -12.0f, 4.0f);
        rig.handles.updateHandle (0);
        EXPECT_TRUE (h.dotVisible.load());
        EXPECT_TRUE (knee.isVisible());
        GuiTest::expectPixelNear (GuiTest::paintComponent (h), (int) h.dot.getCentreX(), (int) h.dot.getCentreY(),
                                  accentColour.withAlpha (0.4f));
    }
}

// The limit itself is outside: a point 14 px from the centre hits and one at 15 px misses. The
// radius does not grow with the scale, although the dot does.
TEST (ThresholdHandle, HitRadiusIs15PixelsAtEveryScale)
{
    GraphRig rig (2.0f);
    auto& h = rig.handle();
    const auto centre = h.dot.getCentre();
    ASSERT_EQ (centre, juce::Point<float> (390.0f, 390.0f));

    EXPECT_TRUE (h.hitTest (390, 390));
    EXPECT_TRUE (h.hitTest (404, 390));
    EXPECT_FALSE (h.hitTest (405, 390));
    EXPECT_TRUE (h.hitTest (400, 400)); // 14.1 px
    EXPECT_FALSE (h.hitTest (401, 401)); // 15.6 px, though inside the 30 px dot
}

TEST (ThresholdHandle, ASecondPressWithin400MsStartsNoGestureAndNoDrag)
{
    GraphRig rig;
    Pointer pointer { rig };
    auto& h = rig.handle();

    pointer.press (195, 195);
    pointer.release (195, 195);
    ASSERT_EQ (rig.thresholdControl.begun, 1);
    ASSERT_EQ (rig.thresholdControl.ended, 1);

    // press() would move on by 1000 ms, so the second press is made by hand. A gap of exactly 400
    // ms still counts as too soon.
    pointer.time += 400;
    rig.handle().mouseDown (pointer.at (195, 195));
    pointer.drag (215, 175, button);
    pointer.release (215, 175);
    // A press that began no gesture must not have one ended by its release, so both counts stay at
    // 1. A followed drag would have raised the threshold to -10.4 dB.
    EXPECT_EQ (rig.thresholdControl.begun, 1);
    EXPECT_EQ (rig.thresholdControl.ended, 1);
    EXPECT_EQ (thresholdOf (rig), -12.0);
    EXPECT_EQ (h.dot.getCentreX(), 195.0f);
}

TEST (ThresholdHandle, WheelStepsAlongTheDiagonalAndStopsAtTheEnds)
{
    GraphRig rig (1.0f, -90.0f);
    Pointer pointer { rig };
    auto& h = rig.handle();
    const float c = h.dot.getCentreX();

    // About 30 px per wheel unit; the gesture opens once.
    pointer.wheel (0.1f);
    EXPECT_NEAR (h.dot.getCentreX(), c + 3.0f, 0.01f);
    pointer.wheel (-0.1f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (h.dot.getCentreX(), c + 2.7f, 0.01f);
    EXPECT_EQ (rig.thresholdControl.begun, 1);
    EXPECT_TRUE (h.wheeling);

    // Twenty full turns ask for about 600 px, twice the width of the box, so the end is reached
    // from wherever the dot stands.
    for (int i = 0; i < 20; ++i)
        pointer.wheel (1.0f);
    EXPECT_EQ (thresholdOf (rig), 0.0);
    pointer.wheel (1.0f);
    EXPECT_EQ (thresholdOf (rig), 0.0);
    EXPECT_FLOAT_EQ (h.dot.getCentreX(), 345.0f);

    for (int i = 0; i < 20; ++i)
        pointer.wheel (-1.0f);
    EXPECT_EQ (thresholdOf (rig), -60.0);
    EXPECT_FLOAT_EQ (h.dot.getCentreX(), 45.0f + 300.0f * 30.0f / 90.0f);

    // The same event twice, or a wheel with a button held, does nothing.
    const float before = h.dot.getCentreX();
    juce::MouseWheelDetails w {};
    w.deltaY = 1.0f;
    ++pointer.time;
    const auto again = pointer.at (0, 0);
    h.mouseWheelMove (again, w);
    const float once = h.dot.getCentreX();
    h.mouseWheelMove (again, w);
    EXPECT_EQ (h.dot.getCentreX(), once);
    EXPECT_NE (once, before);
    // With a fresh time the event is no repeat, so only the held button can be the reason for
    // ignoring it.
    ++pointer.time;
    h.mouseWheelMove (pointer.at (0, 0, button), w);
    EXPECT_EQ (h.dot.getCentreX(), once);

    // Leaving ends the wheel gesture through the control.
    h.mouseExit (pointer.at (0, 0));
    EXPECT_FALSE (h.wheeling);
    EXPECT_EQ (h.alpha, QorHandle::idleAlpha);
}

TEST (ThresholdHandle, NothingNonFiniteReachesTheControlTheCurvesOrTheDot)
{
    GraphRig rig;
    Pointer pointer { rig };
    auto& h = rig.handle();

    h.setThresholdDb (std::numeric_limits<float>::quiet_NaN());
    h.setThresholdDb (std::numeric_limits<float>::infinity());
    EXPECT_EQ (thresholdOf (rig), -12.0);
    EXPECT_EQ (rig.dspCurve.threshold.load(), normalisedThreshold (-12.0f));

    // A layout at scale 0 leaves a box of 0: drags and wheels divide by nothing.
    rig.handles.setGraphBounds (0.0f, 0.0f, 0.0f, 0.0f);
    pointer.press (0, 0);
    pointer.drag (10, -10, button);
    pointer.wheel (1.0f);
    EXPECT_TRUE (std::isfinite (thresholdOf (rig)));
    EXPECT_TRUE (std::isfinite (rig.graphCurve.threshold.load()));
    EXPECT_TRUE (std::isfinite (rig.marker.centre));
}

TEST (ThresholdHandle, HoverLightsTheHandleAndTheControlsValueBoxAndLeavingEndsTheControlsGesture)
{
    GraphRig rig;
    Pointer pointer { rig };
    auto& h = rig.handle();
    h.hoverAlpha = 0.9f;

    h.mouseEnter (pointer.at (195, 195));
    EXPECT_EQ (h.alpha, 0.9f);
    EXPECT_TRUE (h.label.isVisible());
    EXPECT_TRUE (rig.thresholdControl.textBox.isVisible());

    h.mouseExit (pointer.at (300, 300));
    EXPECT_EQ (h.alpha, QorHandle::idleAlpha);
    EXPECT_FALSE (h.label.isVisible());
    EXPECT_FALSE (rig.thresholdControl.textBox.isVisible());
    // The count is 1 although no gesture was begun here: leaving the handle reaches the control's
    // own ending in any case.
    EXPECT_EQ (rig.thresholdControl.ended, 1);
}

// Follows one value through the whole chain: the handle sets the control, its attachment writes
// the parameter, and processBlock brings the engine's curve up to date, including the part derived
// from the setting.
TEST (ThresholdHandle, ThresholdItStoresReachesTheEnginesCurveOnTheAudioThreadsNextBlocks)
{
    QorWrenAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    GraphTest::TestSlider control { -60.0, 0.0, 0.01, -12.0 };
    control.attachToParameter (&processor.valueTreeState, ParameterIDs::THRESHOLD_ID);
    GraphTest::TestSlider ratio { 0.0, 8.0, 0.01, 4.0 }, knee { 0.0, 1.92, 0.01, 0.0 };
    std::atomic<float> step { 3.0f };
    GraphRepresentation view { processor.graphCurve, processor.graphZoomFloor };
    ThresholdMonitorThumb marker { control, processor.graphZoomFloor };
    GraphWindow grid { processor.graphZoomFloor, step };
    GraphTextRuller numbers { processor.graphZoomFloor, step };
    // Works on the objects declared above, so it is built after them and destroyed before them.
    GraphHandles handles { processor.graphCurve, processor.engine.dspCurve, view, marker, grid, numbers,
                           ratio, knee, control, processor.graphZoomFloor };
    handles.setGraphBounds (0.0f, 0.0f, 320.0f, 1.0f);

    handles.thresholdHandle.setThresholdDb (-30.0f);
    EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue (ParameterIDs::THRESHOLD_ID)->load(), -30.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The test's own thread stands in for the audio thread here. The blocks are silent, since only
    // the settings they pick up matter.
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    const float n = normalisedThreshold (-30.0f);
    EXPECT_FLOAT_EQ (processor.engine.dspCurve.threshold.load(), n);
    EXPECT_FLOAT_EQ (processor.engine.dspCurve.hardKneeThreshold, n);
    EXPECT_FLOAT_EQ (processor.graphCurve.hardKneeThreshold, n);
}
