/*
 * Draws a chevron turned about the threshold point and hands presses, drags and wheel steps to the
 * knee control. Painting also rebuilds the arc that hitTest measures against, so the area that
 * takes the pointer follows the last paint, not the latest threshold or angle. Threshold, zoom
 * floor and ratio angle are read through pointers at each paint. Two flags limit showInUse to the
 * first drag or wheel step of a gesture.
 */
#include "graph/KneeHandle.h"

#include "controls/MySlider.h"
#include "engine/TransferCurve.h"
#include "graph/GraphScale.h"
#include "processor/ListenerConversions.h"

#include <cmath>

namespace
{
    constexpr float hitRadius = 10.0f;
    constexpr float nearestPointTolerance = 0.6f;

    // Unit vector for an angle clockwise from straight up, as JUCE's arcs measure it with y
    // growing downward: 0 gives (0, -1) and pi/2 gives (1, 0).
    juce::Point<float> direction (float a) noexcept { return { std::sin (a), -std::cos (a) }; }
}

KneeHandle::KneeHandle (TransferCurve& c, float& ratioAngle, const std::atomic<float>& zoomFloor)
    : QorHandle (zoomFloor), curve (&c), threshold (&c.threshold), angle (&ratioAngle)
{
    farEdge = margin + box;
    label.addListener (this);
}

float KneeHandle::markerAngle() const noexcept
{
    // Halves the ratio angle's excess over pi/4: an angle of pi/2 gives pi/8 - pi/4 = -pi/8.
    return (*angle - quarter) * 0.5f - quarter;
}

juce::Point<float> KneeHandle::thresholdPoint() const noexcept
{
    const float nz = normalisedThreshold (GraphScale::clampZoomFloor (zoom->load()));
    // Rescales the threshold so that the floor gives 0 and full scale 1. With a margin of 45 and a
    // box of 300, rel = 0.5 gives (195, 195), on the box's diagonal.
    const float rel = (threshold->load() - nz) / (1.0f - nz);
    return { margin + rel * box, farEdge - rel * box };
}

//==============================================================================
void KneeHandle::paint (juce::Graphics& g)
{
    g.setColour (accentColour);
    drawKneeMarker (g);
}

void KneeHandle::resized()
{
    const float s = scale;
    radius = 30.0f * s;
    halfArc = pi / 20.0f * s;
    box = 300.0f * s;
    margin = 45.0f * s;
    farEdge = margin + box;
    label.setFont (futuraMediumFont().withHeight (20.0f * s));

    juce::Path open;
    open.startNewSubPath (1.5f * s, 9.0f * s);
    open.lineTo (15.0f * s, s);
    open.lineTo (28.5f * s, 9.0f * s);
    chevronPath = open.createPathWithRoundedCorners (8.0f * s);

    repaint();
}

void KneeHandle::drawKneeMarker (juce::Graphics& g)
{
    const float s = scale;
    const float phi = markerAngle();
    const auto t = thresholdPoint();

    // Changes the alpha of the colour already set, so paint has to call setColour first.
    g.setOpacity (juce::jlimit (0.0f, 1.0f, edgeFade * alpha));

    // The chevron's apex lands 34 s above the threshold point before it turns about it.
    auto mark = chevronPath;
    mark.applyTransform (juce::AffineTransform::translation (t.x - 15.0f * s, t.y - 35.0f * s)
                             .rotated (phi, t.x, t.y));
    g.strokePath (mark, juce::PathStrokeType (5.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto p1 = t + direction (phi) * (33.0f * s);
    const float psi = phi - spread;
    const auto p2 = p1 + direction (psi) * (3.0f * s);

    arcPath.clear();
    // The arc continues this sub-path, so a straight piece joins this point to the arc's start and
    // takes the pointer too.
    arcPath.startNewSubPath (p2 + direction (psi) * (3.0f * s));
    arcPath.addCentredArc (t.x, t.y, radius + s, radius + s, 0.0f, phi - halfArc, phi + halfArc);
}

bool KneeHandle::hitTest (int x, int y)
{
    // Until the first paint has built the arc, nothing is hit.
    if (arcPath.isEmpty())
        return false;

    const juce::Point<float> p { (float) x, (float) y };
    juce::Point<float> nearest;
    arcPath.getNearestPoint (p, nearest, {}, nearestPointTolerance);
    return nearest.getDistanceFrom (p) < hitRadius;
}

//==============================================================================
void KneeHandle::mouseDown (const juce::MouseEvent& event)
{
    wheelStarted = false;
    dragStarted = false;
    control->mouseDown (event);
}

void KneeHandle::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragStarted)
    {
        dragStarted = true;
        showInUse();
    }

    control->mouseDrag (event);
    updateValueLabel();
}

void KneeHandle::mouseUp (const juce::MouseEvent& event)
{
    // wheelStarted stays set here; only a press or the pointer leaving lets a wheel step call
    // showInUse again.
    dragStarted = false;
    control->mouseUp (event);
}

void KneeHandle::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! wheelStarted)
    {
        wheelStarted = true;
        showInUse();
    }

    control->mouseWheelMove (event, wheel);
    updateValueLabel();
}

void KneeHandle::mouseExit (const juce::MouseEvent& event)
{
    wheelStarted = false;
    dragStarted = false;
    QorHandle::mouseExit (event);
}

void KneeHandle::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    control->modifierKeysChanged (modifiers);
}

void KneeHandle::updateFromCurve()
{
    updateValueLabel();
}
