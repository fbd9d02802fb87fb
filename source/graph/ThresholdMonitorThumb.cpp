/*
 * Turns a threshold in dB into the height of a bar, and a dragged pointer back into dB.
 * setThresholdDb fixes the centre, the path and the hit band together; paint shifts the path to
 * the centre, while hitTest and the drag work from the band. A drag only sends a value to the
 * control, so the bar itself moves when setThresholdDb is next called.
 */
#include "graph/ThresholdMonitorThumb.h"

#include "controls/MySlider.h"
#include "graph/GraphScale.h"
#include "processor/Constants.h"

#include <cmath>

ThresholdMonitorThumb::ThresholdMonitorThumb (MySlider& thresholdControl, const std::atomic<float>& zoomFloor)
    : zoom (&zoomFloor), control (&thresholdControl)
{
    setOpaque (false);
}

float ThresholdMonitorThumb::zoomFloor() const noexcept
{
    return GraphScale::clampZoomFloor (zoom->load());
}

void ThresholdMonitorThumb::setThresholdDb (const float& dB)
{
    // dB and the floor are both negative, so the quotient is positive and lower levels lie further
    // down: with span 200, top 10 and a floor of -48, -12 dB gives 200 * -12 / -48 + 10 = 60.
    const float newCentre = span * dB / zoomFloor() + top;

    // Tested before any field is written, so threshold, centre, path and band keep matching each
    // other.
    if (! std::isfinite (newCentre))
        return;

    const float k = barScale;
    const float width = (float) getWidth();
    threshold = dB;
    centre = newCentre;
    bar.clear();
    // Inset by k / 2 on each side because the outline is k wide and centred on the path's edge.
    bar.addRoundedRectangle (k / 2.0f, -1.5f * k, width - k, 3.0f * k, 1.5f * k);
    hitBand = { 0.0f, centre - 2.0f * k, width, 4.0f * k };
    repaint();
}

void ThresholdMonitorThumb::paint (juce::Graphics& g)
{
    if (dirty.exchange (false))
        barScale = scaleSource;

    if (g.getClipBounds().isEmpty() || bar.isEmpty())
        return;

    const auto moved = juce::AffineTransform::translation (0.0f, centre);
    g.setColour (lit ? accentColour : accentColour.withAlpha ((juce::uint8) 0x66));
    g.fillPath (bar, moved);
    g.setColour (juce::Colours::black);
    g.strokePath (bar, juce::PathStrokeType (barScale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), moved);
}

bool ThresholdMonitorThumb::hitTest (int x, int y)
{
    const auto fx = (float) x, fy = (float) y;
    const auto& b = hitBand;

    return fx >= b.getX() && fx < b.getX() + std::max (0.0f, b.getWidth())
           && fy >= b.getY() - 3.0f && fy < b.getY() - 3.0f + std::max (0.0f, b.getHeight() + 6.0f);
}

void ThresholdMonitorThumb::mouseDown (const juce::MouseEvent& event)
{
    grabOffset = hitBand.getY() - event.position.y;
    control->onGestureBegin();
}

void ThresholdMonitorThumb::mouseDrag (const juce::MouseEvent& event)
{
    // The negated form also refuses a NaN span; span is the divisor below and stays 0 until the
    // layout sets it.
    if (! (span > 0.0f))
        return;

    const float dB = (1.5f * barScale + event.position.y + grabOffset - top) * zoomFloor() / span;

    // A zoom floor of -90 stretches the scale past the control's range, so a drag towards -90
    // stops at -60.
    if (std::isfinite (dB))
        control->setValue (juce::jlimit (-60.0f, 0.0f, dB), juce::sendNotificationAsync);
}

void ThresholdMonitorThumb::mouseUp (const juce::MouseEvent&)
{
    control->onGestureEnd();
}
