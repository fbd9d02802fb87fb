/*
 * Moves a dot along the graph's diagonal and turns its position into a threshold in dB. The drag
 * and wheel handlers place the dot, then call setThresholdDb, which carries the value to the
 * control, both curves, the ratio lines, the curve view and the marker. updateFromCurve goes the
 * other way and places the dot from the graph's curve without writing a threshold. Coordinates
 * include the margin: the dot's centre lies at margin for the zoom floor and at margin + box for 0
 * dB.
 */
#include "graph/ThresholdHandle.h"

#include "controls/GuiScale.h"
#include "controls/MySlider.h"
#include "engine/TransferCurve.h"
#include "graph/GraphRepresentation.h"
#include "graph/GraphScale.h"
#include "graph/ThresholdMonitorThumb.h"
#include "processor/Constants.h"
#include "processor/ListenerConversions.h"

#include <cmath>

namespace
{
    constexpr float lowestThresholdDb = -60.0f;
    constexpr float highestThresholdDb = 0.0f;
    constexpr float ctrlResetDb = -6.0f;
    constexpr float hitRadius = 15.0f;
}

ThresholdHandle::ThresholdHandle (TransferCurve& graph, TransferCurve& engine, GraphRepresentation& view,
                                  ThresholdMonitorThumb& thresholdMarker, const std::atomic<float>& zoomFloor)
    : QorHandle (zoomFloor), graphCurve (&graph), engineCurve (&engine), curveView (&view), marker (&thresholdMarker)
{
    farEdge = margin + box;
    setOpaque (false);
    addChildComponent (label);
    label.addListener (this);
}

float ThresholdHandle::zoomFloor() const noexcept
{
    return GraphScale::clampZoomFloor (zoom->load());
}

float ThresholdHandle::dbAtCentre (float centreX) const noexcept
{
    const float z = zoomFloor();
    // With a floor of -60, margin 45 and box 300, a centre of 195 gives -60 + 60 * 150 / 300 = -30
    // dB. Nothing is limited here: a centre left of the margin gives a value below the floor.
    return z - z * (centreX - margin) / box;
}

float ThresholdHandle::centreOfDb (float dB) const noexcept
{
    const float z = zoomFloor();
    // Inverse of dbAtCentre. With a floor of -40, margin 45 and box 300, -60 dB lies at 45 - 150 =
    // -105, left of the graph, where updateVisibility hides the dot.
    return margin + box * (z - dB) / z;
}

void ThresholdHandle::placeDotAtCentre (float centreX)
{
    // The centre's height falls as far below farEdge as it lies right of the margin: with farEdge
    // 345 and margin 45, a centre x of 105 gives a centre y of 285.
    dot = { centreX - half, farEdge - (centreX - margin) - half, size, size };
}

//==============================================================================
void ThresholdHandle::paint (juce::Graphics& g)
{
    if (! dotVisible.load())
        return;

    g.setColour (accentColour.withAlpha (GraphScale::alphaByte (edgeFade * alpha)));
    g.fillEllipse (dot);
}

void ThresholdHandle::resized()
{
    label.setFont (futuraMediumFont().withHeight (20.0f * scale));
    dot.setSize (size, size);
}

bool ThresholdHandle::hitTest (int x, int y)
{
    if (! dotVisible.load())
        return false;

    const auto reference = wheeling ? wheelStart.toFloat() : dot.getCentre();
    return reference.getDistanceFrom ({ (float) x, (float) y }) < hitRadius;
}

void ThresholdHandle::mouseExit (const juce::MouseEvent& event)
{
    wheeling = false;
    QorHandle::mouseExit (event);
}

//==============================================================================
void ThresholdHandle::updateFromCurve()
{
    const float z = zoomFloor();
    const float nz = normalisedThreshold (z);
    const float x = (graphCurve->threshold.load() - nz) / (1.0f - nz) * box + margin - half;

    // A geometry without a finite x leaves the dot at its last place.
    if (std::isfinite (x))
        dot = { x, farEdge - (x - margin) - size, size, size };

    updateValueLabel();
}

void ThresholdHandle::setThresholdDb (const float& dB)
{
    // A geometry that is not laid out yet (a box of 0) gives no threshold to store.
    if (! std::isfinite (dB))
        return;

    // The notification is synchronous, so the flag is set just while listeners run for this
    // handle's own write.
    settingControl = true;
    control->setValue (dB, juce::sendNotificationSync);
    settingControl = false;

    // The engine's curve takes the threshold as a setting with its change flag: the audio thread
    // derives the rest, so no derived field is written from here. The graph's curve belongs to
    // this thread and derives at once.
    const float n = normalisedThreshold (dB);
    engineCurve->setThreshold (n);
    graphCurve->setThreshold (n);
    graphCurve->applyPendingSettings();

    // The ratio lines start at the threshold point, so they follow once the graph's curve has
    // taken the new threshold.
    if (ratioLines != nullptr)
        ratioLines->updateFromCurve();

    curveView->rebuildCurvePath();
    marker->setThresholdDb (dB);
    updateValueLabel();
}

void ThresholdHandle::updateVisibility()
{
    const float cx = dot.getX() + dot.getWidth() / 2.0f;
    const float cyExact = dot.getY() + dot.getHeight() / 2.0f;

    const auto showKnee = [this] (bool shown)
    {
        if (kneeHandle != nullptr)
            kneeHandle->setVisible (shown);
    };

    // Showing and hiding use different limits, so the dot does not flicker at the edge. With
    // margin 45 and farEdge 345, a centre at x 44.5, y 345.5 keeps a visible dot visible and a
    // hidden one hidden; the visible dot goes at x 44, y 346.
    if (! dotVisible.load() && margin <= cx && cx <= farEdge)
    {
        dotVisible = true;
        showKnee (true);
    }
    else if (dotVisible.load() && (std::floor (cyExact) > farEdge || std::ceil (cx) < margin))
    {
        dotVisible = false;
        showKnee (false);
    }

    if (! dotVisible.load())
        return;

    const float cy = std::floor (cyExact);
    const float band = 25.0f * scale;
    // Fades to nothing over the last 25 px (at scale 1) above farEdge: with farEdge 345, a centre
    // at 320 gives 1, at 335 gives 0.4 and at 345 gives 0.
    const float fade = cy > farEdge - band ? std::max (0.0f, 1.0f - (cy - (farEdge - band)) / band) : 1.0f;
    edgeFade = fade;

    if (kneeHandle != nullptr)
        kneeHandle->edgeFade = fade;
}

//==============================================================================
void ThresholdHandle::mouseDown (const juce::MouseEvent& event)
{
    if (control->isDoubleClick (event))
        return;

    // Opened before the ctrl reset, so that its value change falls inside the gesture mouseUp
    // closes.
    control->onGestureBegin();

    if (event.mods.isCtrlDown())
    {
        ctrlReset = true;
        setThresholdDb (ctrlResetDb);
        updateFromCurve();

        for (auto* other : { ratioLines, kneeHandle })
            if (other != nullptr)
                other->updateFromCurve();

        curveView->dirty = true;
        // setThresholdDb gave the marker the requested -6 dB; now it takes the value the control
        // actually holds.
        marker->setThresholdDb ((float) control->getValue());
        repaint();
    }

    wheeling = false;
    pressY = lastY = (float) event.y;
    pressX = lastX = (float) event.x;
    anchor = dot.getPosition();
    fine = event.mods.isShiftDown();
}

void ThresholdHandle::mouseDrag (const juce::MouseEvent& event)
{
    // A double click's press opened no gesture: its drag would change the value outside one.
    if (control->doubleClickSeen || ctrlReset.load() || ((float) event.x == pressX.load() && (float) event.y == pressY.load()))
        return;

    if (! dragStarted)
    {
        dragStarted = true;
        showInUse();
    }

    float dx = pressX.load() - (float) event.x;
    float dy = pressY.load() - (float) event.y;
    lastX = (float) event.x;
    lastY = (float) event.y;

    if (event.mods.isShiftDown())
    {
        dx *= dragFineFactor;
        dy *= dragFineFactor;
    }

    // The dot takes the smaller of the two x values the candidate's coordinates imply on the
    // diagonal.
    candidate = { anchor.x - dx, anchor.y - dy };
    // From an anchor on the diagonal, a pointer 10 px right and 4 px up moves the dot 4 px right;
    // 10 px right alone leaves it in place, while 10 px left alone moves it 10 px left.
    const float dotX = candidate.y >= bottom - candidate.x - size ? bottom - candidate.y - size : candidate.x;

    float centre = dotX + half;
    const float dB = dbAtCentre (centre);

    if (dB < lowestThresholdDb)
        centre = centreOfDb (lowestThresholdDb);
    else if (dB > highestThresholdDb)
        centre = margin + box;

    // The dot is placed first, because updateVisibility below judges its new position.
    placeDotAtCentre (centre);
    setThresholdDb (dbAtCentre (centre));
    updateVisibility();
    repaint();
}

void ThresholdHandle::mouseUp (const juce::MouseEvent&)
{
    if (control->doubleClickSeen)
        return;

    dragStarted = false;
    ctrlReset = false;
    control->onGestureEnd();
}

void ThresholdHandle::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.eventTime == lastWheelTime || event.mods.isAnyMouseButtonDown())
        return;

    float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    if (wheel.isReversed)
        amount = -amount;

    // An amount of 0.1 moves the dot about 3 px, which is 0.6 dB with a box of 300 and a floor of
    // -60.
    float delta = (amount * 0.15f + dot.getX() - dot.getX()) * 200.0f;

    if (event.mods.isShiftDown())
        delta *= wheelFineFactor;

    if (delta == 0.0f || ! std::isfinite (delta))
        return;

    // The gesture opens only once an event is known to move the dot. The control ends it when
    // mouseExit passes the exit on.
    if (! wheeling)
    {
        control->onGestureBegin();
        wheeling = true;
        wheelStart = event.getPosition();
        showInUse();
    }

    lastWheelTime = event.eventTime;
    const float dotX = dot.getX() + delta;
    const float dB = dbAtCentre (dotX + half);

    // A step that reaches or passes a limit lands on it: -59.8 dB less 0.6 becomes -60. The
    // direction is checked too, so a step back from beyond a limit is not held there.
    if ((dB <= lowestThresholdDb && delta < 0.0f) || (dB >= highestThresholdDb && delta > 0.0f))
    {
        const float limit = delta < 0.0f ? lowestThresholdDb : highestThresholdDb;
        placeDotAtCentre (centreOfDb (limit));
        setThresholdDb (limit);
    }
    else
    {
        placeDotAtCentre (dotX + half);
        setThresholdDb (dB);
        updateVisibility();
    }

    repaint();
}

void ThresholdHandle::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    const auto reanchorPress = [this]
    {
        pressX = lastX.load();
        pressY = lastY.load();
    };

    if (modifiers.isCtrlDown())
    {
        ctrlHeld = true;
    }
    else if (ctrlHeld)
    {
        // Movement made while ctrl was down is dropped: the drag goes on from the dot's present
        // place and the last pointer position.
        reanchorPress();
        anchor = dot.getPosition();
        ctrlHeld = false;
    }

    if (modifiers.isShiftDown() != fine)
    {
        reanchorPress();
        // The candidate still holds the travel that the diagonal and the limits took from the dot.
        // Anchoring there keeps the dot still when shift changes, and the pointer must first make
        // up that travel.
        anchor = candidate;
        fine = modifiers.isShiftDown();
    }
}
