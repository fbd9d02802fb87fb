#pragma once

#include "graph/QorHandle.h"
#include "processor/Constants.h"

#include <atomic>

struct TransferCurve;

/** The knee handle: a rounded chevron above the threshold point that turns with the ratio line.
    It has no maths of its own: every pointer event goes to the knee control, which sets the knee
    by its own rules. It covers the whole graph area, but only an arc around the chevron's apex
    takes the pointer. The threshold handle shows, hides and fades it with the threshold dot.
    Message thread only. */
class KneeHandle : public QorHandle
{
public:
    /** curve: the graph's curve; ratioAngle: shared with the ratio lines. Both must outlive it. */
    KneeHandle (TransferCurve& curve, float& ratioAngle, const std::atomic<float>& zoomFloor);

    /** Message thread. */
    void paint (juce::Graphics& g) override;
    /** Sizes the marker for the scale the container set before the bounds. Message thread. */
    void resized() override;
    /** Within 10 px (at every GUI scale) of the arc around the chevron's apex. */
    bool hitTest (int x, int y) override;

    /** Message thread: each passes the event on to the knee control; the first drag or wheel
        event of a gesture shows the label, and a drag or a wheel step then shows the new value. */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    /** Shows the knee control's value in the label. Message thread. */
    void updateFromCurve() override;

    /** Draws the chevron at the threshold point, turned by the ratio angle, and rebuilds the arc
        that the hit test uses. Message thread. */
    void drawKneeMarker (juce::Graphics& g);

    /** The chevron's turn for the shared ratio angle: -pi/4 at 1:1, -pi/8 at an infinite ratio. */
    float markerAngle() const noexcept;

    /** The threshold point in the handle's coordinates. */
    juce::Point<float> thresholdPoint() const noexcept;

    TransferCurve* curve;
    const std::atomic<float>* threshold;
    float* angle;

    bool wheelStarted = false;
    bool dragStarted = false;

    float farEdge = 345.0f;
    const float quarter = pi / 4.0f;
    const float spread = pi / 1.63f;
    /** 30 s after resize; the hit arc lies one s further out. */
    float radius = 30.0f;
    /** pi/20 s after resize: an angle that grows with the scale. */
    float halfArc = pi / 20.0f;

    /** The invisible hit area, and the drawn mark in its own coordinates. */
    juce::Path arcPath;
    juce::Path chevronPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KneeHandle)
};
