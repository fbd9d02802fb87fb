/*
 * Sends synthetic mouse and wheel events to the ratio lines and the knee handle of a graph rig,
 * then checks angles, control values, gestures, labels and pixels. The rig owns the curve, the
 * ratio control and both handles. Moving the ratio line changes the shared ratioAngle, from which
 * the curve's ratio and the control's value follow, while the knee handle passes its events on to
 * its control. Events need rising times, since the handles tell double clicks and repeated wheel
 * events apart by time. Angles are in radians, clockwise from straight up.
 */
#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"
#include "graph/GraphTestSupport.h"

#include "processor/Constants.h"
#include "processor/ParameterLayout.h"

#include <cmath>

using GraphTest::GraphRig;

namespace
{
    // Far from construction, so that the first press is no double click.
    constexpr juce::int64 start = 2'000'000'000'000;

    // The left button is part of all four sets, because a press or drag event without it would not
    // look like one. Wheel tests build their own shift modifier without it, as a held button
    // blocks the wheel.
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);

    // Unit vector for an angle clockwise from straight up, with y growing downwards: 0 gives (0,
    // -1), pi / 2 gives (1, 0), and pi / 4 the rising diagonal of a 1:1 ratio.
    juce::Point<float> direction (float a) { return { std::sin (a), -std::cos (a) }; }

    /** The graph with the ratio control's real range; threshold -12 dB on a -24 dB floor puts the
        threshold point in the middle of the box. */
    struct RatioRig : GraphRig
    {
        explicit RatioRig (float s = 1.0f, float ratio = 4.0f) : GraphRig (s)
        {
            ratioControl.setRange (0.0, 9.9, 0.0001);
            // The control is set without notification and the curve separately, so both hold the
            // same ratio before updateHandle places the handles from them. On this control 0 is
            // 1:1 and 8 is infinite; negative ratios lie above 8.
            ratioControl.setValue (ratioToKnobPosition (ratio), juce::dontSendNotification);
            ratioControl.resetValue = 0.0f;
            GraphTest::setCurve (graphCurve, -12.0f, ratio);
            handles.updateHandle (2);
        }

        RatioHandleLines& lines() { return handles.ratioLines; }
        KneeHandle& knee() { return handles.kneeHandle; }
        float angle() const { return handles.ratioAngle; }
    };

    /** Synthetic pointer events with their own clock, on any of the rig's handles. */
    struct Pointer
    {
        // Positions in the events are relative to this component, so points must be given in its
        // own coordinates.
        juce::Component& target;
        GuiTest::ScopedWallClock clock { start };
        juce::int64 time = start + 1000;

        juce::MouseEvent at (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            return GuiTest::makeMouseEvent (target, p.x, p.y, mods, time);
        }

        // Moves the event time and the wall clock on by a whole second, well beyond the 400 ms in
        // which a second press counts as a double click.
        juce::MouseEvent pressAt (juce::Point<float> p, juce::ModifierKeys mods = button)
        {
            time += 1000;
            clock.set (time);
            return at (p, mods);
        }

        // One millisecond later than the event before: still the same gesture, but never the same
        // event time, which the wheel code would skip as a repeat. By default no button is down,
        // as for a release, an exit or a wheel turn.
        juce::MouseEvent nextAt (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            ++time;
            return at (p, mods);
        }
    };

    juce::MouseWheelDetails wheelOf (float deltaY, bool reversed = false, float deltaX = 0.0f)
    {
        // The braces zero the fields that are not set below, so no stray smooth or inertial flag
        // gets into the event.
        juce::MouseWheelDetails w {};
        w.deltaX = deltaX;
        w.deltaY = deltaY;
        w.isReversed = reversed;
        return w;
    }
}

//==============================================================================
TEST (RatioHandleLines, AnglesAndRatiosMapBothWays)
{
    struct Case
    {
        float ratio, angle;
    };
    // The ratio is the tangent of the angle. For 4 the angle is pi / 2 - atan (1 / 4) = 1.5708 -
    // 0.2450 = 1.3258; past pi / 2 the tangent, and so the ratio, turns negative, with -1 at 3 pi
    // / 4.
    const Case cases[] {
        { 1.0f, pi / 4.0f },
        { 4.0f, 1.3258177f },
        { 10000.0f, pi / 2.0f - 1.0e-4f },
        { -1.0f, 3.0f * pi / 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        EXPECT_NEAR (RatioHandleLines::angleOfRatio (c.ratio), c.angle, 1.0e-6f);
        EXPECT_NEAR (RatioHandleLines::ratioOfAngle (c.angle), c.ratio, std::abs (c.ratio) * 1.0e-3f);
    }

    // Straight right would be an infinite ratio; the finite 10000 stands for it, so later
    // arithmetic never meets an infinity.
    EXPECT_EQ (RatioHandleLines::ratioOfAngle (pi / 2.0f), 10000.0f);

    RatioRig rig;
    // The far end of the extended range is pi / 2 + 1.4711 = 3.0419, where the tangent is -0.1.
    EXPECT_NEAR (rig.lines().extendedMaximum, 3.0419f, 1.0e-4f);
    EXPECT_NEAR (RatioHandleLines::ratioOfAngle (rig.lines().extendedMaximum), -0.1f, 1.0e-5f);
}

TEST (RatioHandleLines, ClampStopsAtOneToOneAndAtInfinityUnlessAltOrTheRatioIsNegative)
{
    struct Case
    {
        float angle;
        bool altHeld;
        float ratio;
        float expected;
    };
    const float ext = pi / 2.0f + std::atan (9.99996185f);
    // The lower limit is pi / 4 in each case. The upper one is pi / 2, or the extended maximum
    // when alt is held or the curve's ratio is already negative: 2.0 becomes pi / 2 at ratio 4
    // without alt, but stays 2.0 at ratio -1.
    const Case cases[] {
        { 0.3f, false, 4.0f, pi / 4.0f },
        { 0.3f, true, -1.0f, pi / 4.0f },
        { 1.2f, false, 4.0f, 1.2f },
        { 2.0f, false, 4.0f, pi / 2.0f },
        { 2.0f, true, 4.0f, 2.0f },
        { 3.5f, true, 4.0f, ext },
        { 2.0f, false, -1.0f, 2.0f }, // once negative, the extended range stays without alt
        { 3.5f, false, -1.0f, ext },
    };

    RatioRig rig;
    Pointer pointer { rig.lines() };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.angle) + (c.altHeld ? " alt" : "") + " r " + juce::String (c.ratio));
        rig.graphCurve.setRatio (c.ratio);
        // The angle is written directly and then clamped in place. The event supplies just the
        // modifiers, so its position does not matter.
        rig.handles.ratioAngle = c.angle;
        rig.lines().clampAngle (pointer.at ({}, c.altHeld ? alt : button));
        EXPECT_FLOAT_EQ (rig.angle(), c.expected);
    }
}

TEST (RatioHandleLines, LinesRunThroughTheThresholdPointAtEveryScale)
{
    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        RatioRig rig (s);
        auto& h = rig.lines();
        // -12 dB is half of the -24 dB range, hence the middle of the 300 pixel box. The point is
        // relative to the lines' own bounds, which start 45 pixels in.
        const juce::Point<float> P { 150.0f * s, 150.0f * s };

        EXPECT_EQ (h.getBounds(), juce::Rectangle<int> ((int) (45 * s), (int) (45 * s), (int) (300 * s), (int) (300 * s)));
        EXPECT_EQ (h.thresholdPoint(), P);
        EXPECT_NEAR (rig.angle(), 1.3258177f, 1.0e-6f);

        EXPECT_EQ (h.lowerLine.getStart(), juce::Point<float> (0.0f, 300.0f * s));
        // Both lines leave a gap around the threshold point: the lower one ends 5 pixels away on
        // both axes, about 7.1 in distance, and the ratio line starts at 7.5.
        EXPECT_EQ (h.lowerLine.getEnd(), P + juce::Point<float> (-5.0f, 5.0f) * s);

        const auto d = direction (rig.angle());
        EXPECT_LT (h.ratioLine.getStart().getDistanceFrom (P + d * (7.5f * s)), 1.0e-3f);
        // At 3600 pixels the ratio line reaches far beyond the 300 pixel box, whatever its angle.
        EXPECT_NEAR (h.ratioLine.getLength(), 3600.0f * s, 1.0e-2f * s);
        EXPECT_NEAR (h.pointerAngle (P + d * 40.0f), rig.angle(), 1.0e-5f);
    }
}

TEST (RatioHandleLines, DragTurnsTheLineWithThePointerAndSetsTheRatioControl)
{
    RatioRig rig;
    auto& h = rig.lines();
    Pointer pointer { h };
    const auto P = h.thresholdPoint();
    const float grab = rig.angle();

    // The press lies exactly on the line, so the grab offset is zero and later angles can be
    // compared directly with the pointer's. A press alone opens the gesture but does not show the
    // label yet.
    h.mouseDown (pointer.pressAt (P + direction (grab) * 60.0f));
    EXPECT_EQ (rig.ratioControl.begun, 1);
    EXPECT_FALSE (h.label.isVisible());

    // The line follows the pointer's angle around the threshold point.
    const float target = pi / 3.0f;
    // The distance changes from 60 to 80 pixels on purpose: just the angle around the threshold
    // point counts. pi / 3 gives the ratio tan (pi / 3) = 1.732.
    h.mouseDrag (pointer.nextAt (P + direction (target) * 80.0f, button));
    EXPECT_NEAR (rig.angle(), target, 1.0e-4f);
    const float r = RatioHandleLines::ratioOfAngle (rig.angle());
    EXPECT_NEAR (r, std::sqrt (3.0f), 1.0e-3f);
    EXPECT_EQ (rig.graphCurve.ratio.load(), r);
    EXPECT_NEAR (rig.ratioControl.getValue(), ratioToKnobPosition (r), 1.0e-4);
    EXPECT_TRUE (h.label.isVisible());
    EXPECT_EQ (h.alpha, h.hoverAlpha);
    EXPECT_EQ (h.label.getText(), rig.ratioControl.getTextFromValue (rig.ratioControl.getValue()));
    EXPECT_LT (h.ratioLine.getStart().getDistanceFrom (P + direction (target) * 7.5f), 1.0e-3f);

    // Beyond straight right the line stops at an infinite ratio without alt...
    h.mouseDrag (pointer.nextAt (P + direction (2.5f) * 80.0f, button));
    EXPECT_FLOAT_EQ (rig.angle(), pi / 2.0f);
    EXPECT_EQ (rig.graphCurve.ratio.load(), 10000.0f);
    EXPECT_EQ (rig.ratioControl.getValue(), 8.0);

    // ...and turns on into negative ratios with it.
    h.mouseDrag (pointer.nextAt (P + direction (2.5f) * 80.0f, alt));
    EXPECT_NEAR (rig.angle(), 2.5f, 1.0e-4f);
    const float negative = RatioHandleLines::ratioOfAngle (rig.angle());
    EXPECT_LT (negative, 0.0f);
    EXPECT_NEAR (rig.ratioControl.getValue(), ratioToKnobPosition (negative), 1.0e-4);

    h.mouseUp (pointer.nextAt (P + direction (2.5f) * 80.0f));
    EXPECT_EQ (rig.ratioControl.ended, 1);
    EXPECT_FALSE (h.dragStarted);
}

TEST (RatioHandleLines, AnAngleWithinOneControlPositionKeepsTheCurveOnTheControlsRatio)
{
    // Just past straight right with alt the ratio is hugely negative, which the control shows
    // as infinite, its value already: the graph must not keep the raw ratio.
    RatioRig rig (1.0f, 10000.0f);
    auto& h = rig.lines();
    Pointer pointer { h };
    const auto P = h.thresholdPoint();

    h.mouseDown (pointer.pressAt (P + direction (rig.angle()) * 60.0f));
    // The tangent just 1.0e-5 past pi / 2 is about -100000, while the control stays at 8. As its
    // value does not change, the curve has to be brought back to the control's ratio explicitly.
    h.mouseDrag (pointer.nextAt (P + direction (pi / 2.0f + 1.0e-5f) * 60.0f, alt));
    EXPECT_EQ (rig.ratioControl.getValue(), 8.0);
    EXPECT_EQ (rig.graphCurve.ratio.load(), ratioFromControlValue (8.0f));
}

TEST (RatioHandleLines, ShiftTurnsTenTimesSlowerAndChangingItNeverJumps)
{
    RatioRig rig;
    auto& h = rig.lines();
    Pointer pointer { h };
    const auto P = h.thresholdPoint();
    const float grab = rig.angle();

    h.mouseDown (pointer.pressAt (P + direction (grab) * 60.0f, shift));
    // With shift a pointer turn of 0.2 moves the line by a tenth of it, 0.02.
    h.mouseDrag (pointer.nextAt (P + direction (grab - 0.2f) * 60.0f, shift));
    EXPECT_NEAR (rig.angle(), grab - 0.02f, 1.0e-4f);

    // Releasing shift re-anchors at the last pointer angle: the next drag continues from here.
    const float before = rig.angle();
    // Must come before the next drag. Without the new anchor the whole 0.2 since the press would
    // count at full speed, and the line would jump from grab - 0.02 to grab - 0.2.
    h.modifierKeysChanged (button);
    h.mouseDrag (pointer.nextAt (P + direction (grab - 0.2f) * 60.0f, button));
    EXPECT_NEAR (rig.angle(), before, 1.0e-4f);
    // From the new anchor at grab - 0.2 the pointer turns another 0.1, now at full speed, so the
    // line ends at grab - 0.12.
    h.mouseDrag (pointer.nextAt (P + direction (grab - 0.3f) * 60.0f, button));
    EXPECT_NEAR (rig.angle(), before - 0.1f, 1.0e-4f);
}

TEST (RatioHandleLines, WheelUpLowersTheRatioAndShiftOrReversalChangeTheStep)
{
    struct Case
    {
        float deltaY;
        bool reversed;
        juce::ModifierKeys mods;
        float turn;
    };
    // The turn is -0.9 times the wheel delta, its sign flipped by reversal and its size cut to
    // 0.06 by shift: 0.1 gives -0.09, or -0.0054 with shift. Starting at 1.3258, no case reaches a
    // limit, so the clamp stays out of it.
    const Case cases[] {
        { 0.1f, false, {}, -0.09f },
        { -0.1f, false, {}, 0.09f },
        { 0.1f, true, {}, 0.09f },
        { 0.1f, false, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), -0.09f * 0.06f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deltaY) + (c.reversed ? " reversed" : "") + (c.mods.isShiftDown() ? " shift" : ""));
        // A fresh rig per case, so that the angle starts at ratio 4 again and the gesture count at
        // zero.
        RatioRig rig;
        auto& h = rig.lines();
        Pointer pointer { h };
        const float before = rig.angle();

        h.mouseWheelMove (pointer.nextAt ({ 100, 100 }, c.mods), wheelOf (c.deltaY, c.reversed));
        EXPECT_NEAR (rig.angle(), before + c.turn, 1.0e-4f);
        EXPECT_NEAR (rig.ratioControl.getValue(), ratioToKnobPosition (RatioHandleLines::ratioOfAngle (before + c.turn)), 2.0e-4);
        EXPECT_EQ (rig.ratioControl.begun, 1);
        EXPECT_TRUE (rig.handles.ratioWheeling);
        EXPECT_TRUE (h.label.isVisible());
    }
}

TEST (RatioHandleLines, WheelTakesHorizontalTurnsSkipsRepeatsAndEndsItsGestureAtTheExit)
{
    RatioRig rig;
    auto& h = rig.lines();
    Pointer pointer { h };
    const float before = rig.angle();

    // A horizontal turn counts against its direction; the same event time again does nothing.
    const auto event = pointer.nextAt ({ 100, 100 });
    h.mouseWheelMove (event, wheelOf (0.0f, false, 0.1f));
    EXPECT_NEAR (rig.angle(), before + 0.09f, 1.0e-4f);
    h.mouseWheelMove (event, wheelOf (0.0f, false, 0.1f));
    EXPECT_NEAR (rig.angle(), before + 0.09f, 1.0e-4f);

    // With a button down nothing turns.
    h.mouseWheelMove (pointer.nextAt ({ 100, 100 }, button), wheelOf (0.5f));
    EXPECT_NEAR (rig.angle(), before + 0.09f, 1.0e-4f);

    // Turning up far stops at 1:1.
    h.mouseWheelMove (pointer.nextAt ({ 100, 100 }), wheelOf (5.0f));
    EXPECT_FLOAT_EQ (rig.angle(), pi / 4.0f);
    EXPECT_EQ (rig.ratioControl.getValue(), 0.0);
    EXPECT_EQ (rig.ratioControl.begun, 1);

    // While wheeling the start point is what the pointer must stay near.
    EXPECT_TRUE (h.hitTest (105, 105));
    EXPECT_FALSE (h.hitTest (100, 111));

    // A wheel has no release event, so leaving the component is what closes the gesture, hides the
    // label and restores the idle alpha.
    h.mouseExit (pointer.nextAt ({ 100, 100 }));
    EXPECT_FALSE (rig.handles.ratioWheeling);
    EXPECT_EQ (rig.ratioControl.ended, 1);
    EXPECT_FALSE (h.label.isVisible());
    EXPECT_EQ (h.alpha, QorHandle::idleAlpha);
}

TEST (RatioHandleLines, CtrlClickSetsTheResetValueAndTheDragOfThatPressDoesNothing)
{
    RatioRig rig;
    auto& h = rig.lines();
    Pointer pointer { h };
    const auto P = h.thresholdPoint();
    rig.ratioControl.resetValue = 5.0f;

    h.mouseDown (pointer.pressAt (P + direction (rig.angle()) * 60.0f, ctrl));
    EXPECT_EQ (rig.ratioControl.getValue(), 5.0);

    const float angleBefore = rig.angle();
    h.mouseDrag (pointer.nextAt (P + direction (1.0f) * 60.0f, ctrl));
    // Ctrl is already up here, but the press was a reset and stays one until the release. Without
    // the ctrlReset flag this drag would overwrite the value just set.
    h.mouseDrag (pointer.nextAt (P + direction (1.5f) * 60.0f, button));
    EXPECT_EQ (rig.ratioControl.getValue(), 5.0);
    EXPECT_EQ (rig.angle(), angleBefore);

    h.mouseUp (pointer.nextAt (P));
    // The reset is still one complete gesture: one begin at the press and one end at the release.
    EXPECT_EQ (rig.ratioControl.begun, 1);
    EXPECT_EQ (rig.ratioControl.ended, 1);
    EXPECT_FALSE (h.ctrlReset);

    // The next press drags again.
    h.mouseDown (pointer.pressAt (P + direction (rig.angle()) * 60.0f));
    h.mouseDrag (pointer.nextAt (P + direction (1.0f) * 60.0f, button));
    EXPECT_NE (rig.ratioControl.getValue(), 5.0);
}

TEST (RatioHandleLines, ASecondPressWithin400MsStartsNoGestureAndNoDrag)
{
    RatioRig rig;
    auto& h = rig.lines();
    Pointer pointer { h };
    const auto P = h.thresholdPoint();
    const auto on = P + direction (rig.angle()) * 60.0f;

    h.mouseDown (pointer.pressAt (on));
    h.mouseUp (pointer.nextAt (on));
    pointer.time += 300;
    // Uses at, not pressAt, which would add another second. The press thus comes 301 ms after the
    // first one and counts as a double click.
    h.mouseDown (pointer.at (on, button));
    h.mouseDrag (pointer.nextAt (P + direction (1.0f) * 60.0f, button));
    h.mouseUp (pointer.nextAt (on));

    // The begin and end both belong to the first press. The second must open nothing, and its
    // release must not end a gesture that was never begun.
    EXPECT_EQ (rig.ratioControl.begun, 1);
    EXPECT_EQ (rig.ratioControl.ended, 1);
    EXPECT_NEAR (rig.ratioControl.getValue(), ratioToKnobPosition (4.0f), 1.0e-4);
}

TEST (RatioHandleLines, HitRadiusIsTenPixelsFromTheRatioLineAtEveryScale)
{
    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        RatioRig rig (s);
        auto& h = rig.lines();
        const float a = rig.angle();
        const auto along = h.thresholdPoint() + direction (a) * (60.0f * s);
        // Perpendicular to the line. The 9 and 11 pixel offsets are not multiplied by the scale,
        // since the hit radius stays at 10 pixels; one pixel on either side leaves room for
        // rounding to whole coordinates.
        const auto normal = direction (a - pi / 2.0f);

        const auto hits = [&h] (juce::Point<float> p)
        { return h.hitTest (juce::roundToInt (p.x), juce::roundToInt (p.y)); };
        EXPECT_TRUE (hits (along));
        EXPECT_TRUE (hits (along + normal * 9.0f));
        EXPECT_FALSE (hits (along + normal * 11.0f));
        EXPECT_FALSE (hits (along - normal * 11.0f));

        // The lower line takes no pointer.
        EXPECT_FALSE (hits ({ 50.0f * s, 250.0f * s }));
    }
}

TEST (RatioHandleLines, PaintsBothLinesInTheAccentColourAtItsAlphaWithoutTheEdgeFade)
{
    RatioRig rig (2.0f);
    auto& h = rig.lines();

    // Paints anew for each call, so that it picks up changes made to alpha and edgeFade in
    // between.
    const auto alphaAt = [&h] (int x, int y)
    { return GuiTest::paintComponent (h).getPixelAt (x, y); };

    // A point of the lower line (the diagonal from the bottom-left corner) and of the ratio line.
    const auto lower = juce::Point<float> (100.0f, 500.0f).toInt();
    const auto ratio = (h.thresholdPoint() + direction (rig.angle()) * 100.0f).toInt();

    for (auto p : { lower, ratio })
    {
        SCOPED_TRACE (p.toString());
        const auto idle = alphaAt (p.x, p.y);
        EXPECT_GT (idle.getAlpha(), 0);
        EXPECT_NEAR (idle.getRed(), accentColour.getRed(), 3);
        EXPECT_NEAR (idle.getGreen(), accentColour.getGreen(), 3);

        // These lines ignore the edge fade, unlike the knee marker, so the pixel's alpha must not
        // change.
        h.edgeFade = 0.2f;
        EXPECT_EQ (alphaAt (p.x, p.y).getAlpha(), idle.getAlpha());
        h.edgeFade = 1.0f;

        h.alpha = 1.0f;
        EXPECT_GT (alphaAt (p.x, p.y).getAlpha(), idle.getAlpha());
        // Goes back to the idle state, because the second point of the loop takes its reference
        // pixel from it.
        h.alpha = QorHandle::idleAlpha;
    }
}

//==============================================================================
TEST (KneeHandle, ChevronTurnsWithTheRatioLine)
{
    struct Case
    {
        float ratio, markerAngle;
    };
    // Both angles lie halfway between the lower line, at -3 pi / 4, and the ratio line: for 1:1
    // that is (pi / 4 - 3 pi / 4) / 2 = -pi / 4, for an infinite ratio (pi / 2 - 3 pi / 4) / 2 =
    // -pi / 8.
    const Case cases[] {
        { 1.0f, -pi / 4.0f },
        { 10000.0f, -pi / 8.0f },
    };

    for (float s : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.ratio) + " at " + juce::String (s));
            RatioRig rig (s, c.ratio);
            auto& k = rig.knee();
            EXPECT_NEAR (k.markerAngle(), c.markerAngle, 1.0e-4f);

            const auto t = k.thresholdPoint();
            // The same point as 150 in the ratio lines, plus their offset of 45.
            EXPECT_EQ (t, juce::Point<float> (195.0f, 195.0f) * s);

            // The apex, rounded, lies about 32 s from the threshold point in the marker's
            // direction; nothing is drawn between the two.
            k.alpha = 1.0f;
            const auto image = GuiTest::paintComponent (k);
            const auto apex = (t + direction (c.markerAngle) * (32.0f * s)).toInt();
            const auto inside = (t + direction (c.markerAngle) * (20.0f * s)).toInt();
            GuiTest::expectPixelNear (image, apex.x, apex.y, accentColour, 8);
            EXPECT_TRUE (GuiTest::isTransparentAt (image, inside.x, inside.y));
        }
}

TEST (KneeHandle, DrawsAtTheEdgeFadeTimesItsAlpha)
{
    RatioRig rig (1.0f, 1.0f);
    auto& k = rig.knee();
    const auto apex = (k.thresholdPoint() + direction (k.markerAngle()) * 32.0f).toInt();

    k.alpha = 1.0f;
    k.edgeFade = 0.5f;
    const auto image = GuiTest::paintComponent (k);
    // Alpha 1 times fade 0.5 is half opacity, 128 of 255.
    GuiTest::expectPixelNear (image, apex.x, apex.y, accentColour.withAlpha ((juce::uint8) 128), 4);
}

TEST (KneeHandle, HitRadiusIsTenPixelsFromTheArcAtEveryScale)
{
    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        RatioRig rig (s);
        auto& k = rig.knee();

        // The arc exists once the marker was drawn.
        EXPECT_FALSE (k.hitTest (0, 0));
        GuiTest::paintComponent (k);

        const auto t = k.thresholdPoint();
        const auto d = direction (k.markerAngle());
        // The arc runs at 31 pixels times the scale, one less than the painted apex. The threshold
        // point itself is that far inside it and so is not hit, which leaves it free for other
        // handles.
        const auto onArc = t + d * (31.0f * s);
        const auto hits = [&k] (juce::Point<float> p)
        { return k.hitTest (juce::roundToInt (p.x), juce::roundToInt (p.y)); };

        EXPECT_TRUE (hits (onArc));
        EXPECT_TRUE (hits (onArc + d * 9.0f));
        EXPECT_FALSE (hits (onArc + d * 11.0f));
        EXPECT_FALSE (hits (t));
    }
}

TEST (KneeHandle, PointerEventsReachTheKneeControl)
{
    // Records the order of the calls. Press, exit and wheel go on to MySlider, so gestures and the
    // wheel rule are the real ones; drag and release do not.
    struct KneeProbe : GraphTest::TestSlider
    {
        KneeProbe() : TestSlider (0.0, 1.92, 0.001, 0.5) {}

        void mouseDown (const juce::MouseEvent& e) override
        {
            calls.add ("down");
            MySlider::mouseDown (e);
        }
        void mouseDrag (const juce::MouseEvent& e) override
        {
            calls.add ("drag");
            // Adds a fixed step instead of the slider's own drag rule, so the value after one drag
            // is 0.5 + 0.1 = 0.6 wherever the pointer is.
            setValue (getValue() + 0.1, juce::sendNotificationAsync);
            events.push_back (e.position);
        }
        void mouseUp (const juce::MouseEvent&) override { calls.add ("up"); }
        void mouseExit (const juce::MouseEvent& e) override
        {
            calls.add ("exit");
            MySlider::mouseExit (e);
        }
        void modifierKeysChanged (const juce::ModifierKeys&) override { calls.add ("modifiers"); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
        {
            calls.add ("wheel");
            MySlider::mouseWheelMove (e, w);
        }

        juce::StringArray calls;
        std::vector<juce::Point<float>> events;
    };

    RatioRig rig;
    KneeProbe probe;
    auto& k = rig.knee();
    k.control = &probe;
    Pointer pointer { k };

    k.mouseDown (pointer.pressAt ({ 170, 160 }));
    EXPECT_FALSE (k.label.isVisible());

    k.mouseDrag (pointer.nextAt ({ 180, 150 }, button));
    EXPECT_TRUE (k.label.isVisible());
    EXPECT_EQ (k.alpha, k.hoverAlpha);
    // The label has to be written after the control has handled the drag; before it the text would
    // still be that of 0.5.
    EXPECT_EQ (k.label.getText(), probe.getTextFromValue (0.6));
    // The control gets the position as the handle received it, not converted to the control's own
    // coordinates.
    EXPECT_EQ (probe.events.back(), juce::Point<float> (180, 150));

    k.modifierKeysChanged (shift);
    k.mouseUp (pointer.nextAt ({ 180, 150 }));
    EXPECT_FALSE (k.dragStarted);

    // The knee control's own wheel rule changes the value; the label shows it.
    k.mouseWheelMove (pointer.nextAt ({ 180, 150 }), wheelOf (0.1f));
    EXPECT_TRUE (k.wheelStarted);
    EXPECT_GT (probe.getValue(), 0.6);
    EXPECT_EQ (k.label.getText(), probe.getTextFromValue (probe.getValue()));

    // Leaving ends the wheel gesture through the control's own mouseExit. That is the one end
    // counted below, as the probe's mouseUp records its call without passing it on.
    k.mouseExit (pointer.nextAt ({ 0, 0 }));
    EXPECT_FALSE (k.wheelStarted);
    EXPECT_FALSE (k.label.isVisible());
    EXPECT_EQ (k.alpha, QorHandle::idleAlpha);
    EXPECT_EQ (probe.ended, 1);

    EXPECT_EQ (probe.calls.joinIntoString (" "), "down drag modifiers up wheel exit");
    // One begin comes from the press and one from the wheel turn.
    EXPECT_EQ (probe.begun, 2);
}
