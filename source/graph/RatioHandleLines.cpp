/*
 * Turns pointer and wheel movement into a ratio by way of an angle. The drag and wheel handlers
 * change the shared angle, clampAngle limits it, and applyAngle writes the resulting ratio to the
 * curve and the control; updateFromCurve runs the other way, from the curve's ratio to the angle
 * and both lines. Coordinates are those of the box without its margin, y growing downwards. The
 * control must be set before mouse input arrives.
 */
#include "graph/RatioHandleLines.h"

#include "controls/MySlider.h"
#include "engine/TransferCurve.h"
#include "graph/GraphScale.h"
#include "processor/ListenerConversions.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    constexpr float hitRadius = 10.0f;
    constexpr float wheelRadiansPerUnit = 0.9f;
    constexpr float fineWheelFactor = 0.06f;
    constexpr float infiniteRatio = 10000.0f;
}

RatioHandleLines::RatioHandleLines (TransferCurve& c, float& ratioAngle, const std::atomic<float>& zoomFloor, bool& wheelFlag)
    : QorHandle (zoomFloor), curve (&c), angle (&ratioAngle), wheeling (&wheelFlag)
{
    // The base class implements the label callbacks but leaves the registering to the derived
    // handle; without it an edited value would not reach the control.
    label.addListener (this);
}

float RatioHandleLines::angleOfRatio (float r) noexcept
{
    // Ratio 4 gives pi/2 - atan (0.25), about 1.326; ratio -0.1 gives about 3.042, because the
    // negative arctangent adds to pi/2.
    return pi / 2.0f - std::atan (1.0f / r);
}

float RatioHandleLines::ratioOfAngle (float theta) noexcept
{
    // clampAngle stores maximumAngle itself, so the exact comparison is met at that limit, where
    // the tangent is 0 and the division has no finite result.
    return theta == pi / 2.0f ? infiniteRatio : 1.0f / std::tan (pi / 2.0f - theta);
}

juce::Point<float> RatioHandleLines::thresholdPoint() const noexcept
{
    const float nz = normalisedThreshold (GraphScale::clampZoomFloor (zoom->load()));
    const float rel = (curve->threshold.load() - nz) / (1.0f - nz);
    return { rel * box, box - rel * box };
}

float RatioHandleLines::pointerAngle (juce::Point<float> p) const noexcept
{
    const auto P = thresholdPoint();
    // Negating both differences and adding pi puts atan2's seam straight up, outside the line's
    // range, with angles growing clockwise from 0 to 2 pi. A pointer 10 px right of P and 10 px
    // above it gives atan2 (-10, -10) + pi = pi/4.
    return std::atan2 (P.x - p.x, p.y - P.y) + pi;
}

//==============================================================================
void RatioHandleLines::paint (juce::Graphics& g)
{
    g.setColour (accentColour.withAlpha (GraphScale::alphaByte (alpha)));
    g.drawLine (lowerLine, scale);
    g.drawLine (ratioLine, scale);
}

void RatioHandleLines::resized()
{
    label.setFont (futuraMediumFont().withHeight (20.0f * scale));
}

bool RatioHandleLines::hitTest (int x, int y)
{
    const juce::Point<float> p { (float) x, (float) y };
    // While wheeling, the target stays at the first wheel position; otherwise the line could turn
    // away from under the pointer, and the resulting exit would end the gesture.
    const auto reference = *wheeling ? wheelStart.toFloat() : ratioLine.findNearestPointTo (p);
    return reference.getDistanceFrom (p) < hitRadius;
}

//==============================================================================
void RatioHandleLines::updateFromCurve()
{
    *angle = angleOfRatio (curve->ratio.load());

    const auto P = thresholdPoint();
    const float inset = 5.0f * scale;
    lowerLine = { 0.0f, box, P.x - inset, P.y + inset };
    updateLine (P);
    updateValueLabel();
}

void RatioHandleLines::updateLine (juce::Point<float> P)
{
    const juce::Point<float> d { std::sin (*angle), -std::cos (*angle) };
    const auto start = P + d * offset;
    ratioLine = { start, start + d * (12.0f * box) };
}

void RatioHandleLines::clampAngle (const juce::MouseEvent& event)
{
    *angle = std::max (*angle, minimumAngle);

    // The curve still holds the ratio from before this event, so a line already past pi/2 keeps
    // the extended range when alt is released instead of jumping back.
    const bool extended = event.mods.isAltDown() || curve->ratio.load() < 0.0f;
    *angle = std::min (*angle, extended ? extendedMaximum : maximumAngle);
}

void RatioHandleLines::applyAngle()
{
    const float r = ratioOfAngle (*angle);
    curve->setRatio (r);

    const double before = control->getValue();
    control->setValue (ratioToKnobPosition (r), juce::sendNotificationAsync);

    // The editor recomputes the curve from the control only when its value changed. When the
    // angle moved within one control position (past pi/2 toward an infinite negative ratio, or
    // beyond the last finite position) the curve takes the control's ratio here instead, so the
    // graph never shows a ratio the engine does not use.
    if (control->getValue() == before)
        curve->setRatio (ratioFromControlValue ((float) before));
}

//==============================================================================
void RatioHandleLines::mouseExit (const juce::MouseEvent& event)
{
    *wheeling = false;
    dragStarted = false;
    QorHandle::mouseExit (event);
}

void RatioHandleLines::mouseDown (const juce::MouseEvent& event)
{
    if (control->isDoubleClick (event))
        return;

    control->onGestureBegin();
    *wheeling = false;
    dragStarted = false;

    if (event.mods.isCtrlDown())
    {
        ctrlReset = true;
        control->setValue (control->resetValue, juce::sendNotificationAsync);
    }
    else
    {
        grabAngle = pointerAngle (event.position);
        angleAtGrab = *angle;
    }

    fine = event.mods.isShiftDown();
}

void RatioHandleLines::mouseDrag (const juce::MouseEvent& event)
{
    // A double click's press opened no gesture: its drag would change the value outside one.
    if (control->doubleClickSeen)
        return;

    if (ctrlReset)
    {
        repaint();
        return;
    }

    if (! dragStarted)
    {
        dragStarted = true;
        showInUse();
    }

    const float a = pointerAngle (event.position);
    lastPointerAngle = a;

    // Measured from the grab, not from the previous event, so rounding does not add up. Grabbed at
    // 1.0 with the pointer now at 1.2, the turn is -0.2 and the line moves 0.2 clockwise.
    float turn = grabAngle - a;

    if (event.mods.isShiftDown())
        turn *= fineFactor;

    *angle = angleAtGrab.load() - turn;
    clampAngle (event);
    updateLine (thresholdPoint());
    applyAngle();
    updateValueLabel();
    repaint();
}

void RatioHandleLines::mouseUp (const juce::MouseEvent&)
{
    if (control->doubleClickSeen)
        return;

    ctrlReset = false;
    dragStarted = false;
    control->onGestureEnd();
}

void RatioHandleLines::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! *wheeling)
    {
        control->onGestureBegin();
        *wheeling = true;
        wheelStart = event.getPosition();
        showInUse();
    }

    if (event.eventTime == lastWheelTime)
        return;

    lastWheelTime = event.eventTime;

    if (event.mods.isAnyMouseButtonDown())
        return;

    const float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    // A wheel amount of 0.1, not reversed, turns the line by -0.09 radians, or -0.0054 with shift.
    float turn = (wheel.isReversed ? wheelRadiansPerUnit : -wheelRadiansPerUnit) * amount;

    if (event.mods.isShiftDown())
        turn *= fineWheelFactor;

    if (turn == 0.0f || ! std::isfinite (turn))
        return;

    *angle += turn;
    clampAngle (event);
    applyAngle();
    // Reads the angle back from the curve, since applyAngle may have put the control's ratio there
    // in place of the turned one.
    updateFromCurve();
    repaint();
}

void RatioHandleLines::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isShiftDown() == fine)
        return;

    // Restarts the drag from the last pointer angle. Otherwise the new factor would apply to the
    // whole turn so far: 0.5 radians would shrink to 0.05 the moment shift goes down.
    grabAngle = lastPointerAngle.load();
    angleAtGrab = *angle;
    fine = modifiers.isShiftDown();
}
