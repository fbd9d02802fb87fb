#pragma once

#include "graph/QorHandle.h"

#include <atomic>

struct TransferCurve;
class GraphRepresentation;
class ThresholdMonitorThumb;

/** The threshold dot on the graph's 1:1 diagonal. Dragging it along the diagonal, turning the
    wheel over it or ctrl-clicking it sets the threshold control (-60 to 0 dB); the handle then
    stores the threshold in both transfer curves, redraws the curve and moves the threshold
    marker. The container lays it out over the whole graph area. Message thread. */
class ThresholdHandle : public QorHandle
{
public:
    /** graphCurve, engineCurve: the graph's and the engine's curves; curveView, marker: the curve
        view and the meters' threshold marker. All must outlive the handle. */
    ThresholdHandle (TransferCurve& graphCurve, TransferCurve& engineCurve, GraphRepresentation& curveView,
                     ThresholdMonitorThumb& marker, const std::atomic<float>& zoomFloor);

    /** Message thread. */
    void paint (juce::Graphics& g) override;
    /** Message thread. */
    void resized() override;
    /** Within 15 px (at every GUI scale) of the dot's centre, or of the wheel's start point while
        wheeling; never while the dot is hidden. */
    bool hitTest (int x, int y) override;

    /** Message thread: as every handle's, and the wheel gesture ends. */
    void mouseExit (const juce::MouseEvent& event) override;
    /** Message thread: opens the gesture (not for a double click); ctrl resets to -6 dB. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Message thread: moves the dot along the diagonal, ten times slower with shift. */
    void mouseDrag (const juce::MouseEvent& event) override;
    /** Message thread: closes the press's gesture. */
    void mouseUp (const juce::MouseEvent& event) override;
    /** Message thread: about 30 px per wheel unit along the diagonal. */
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    /** Message thread: re-anchors a drag when ctrl is released or shift changes, so the dot never
        jumps. */
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    /** Places the dot from the graph curve's threshold and the zoom floor, then the value label. */
    void updateFromCurve() override;

    /** Sets the control to dB (synchronously, under the re-entry guard), stores the threshold in
        both curves, re-places the ratio lines, rebuilds the curve and moves the marker. A value
        that is not finite changes nothing. Message thread. */
    void setThresholdDb (const float& dB);

    /** Shows or hides the dot (and the knee handle) by whether it lies in the box, and fades both
        over the last 25 s before the box's bottom-left corner. */
    void updateVisibility();

    /** The dB value whose dot centre lies at x (container coordinates), and the other way round. */
    float dbAtCentre (float centreX) const noexcept;
    float centreOfDb (float dB) const noexcept;

    TransferCurve* graphCurve;
    TransferCurve* engineCurve;
    GraphRepresentation* curveView;
    ThresholdMonitorThumb* marker;
    /** Set by the container. */
    QorHandle* ratioLines = nullptr;
    QorHandle* kneeHandle = nullptr;

    /** Dot diameter and its half: 15 s and 7.5 s after layout. */
    float size = 15.0f;
    float half = 7.5f;
    /** The painted ellipse's bounds. */
    juce::Rectangle<float> dot;
    /** The dot lies in the box and is shown. */
    std::atomic<bool> dotVisible { true };
    /** margin + box (345 s), and the graph area's bottom (390 s). */
    float farEdge = 345.0f;
    float bottom = 390.0f;

    std::atomic<float> pressX { 0.0f }, pressY { 0.0f };
    std::atomic<float> lastX { 0.0f }, lastY { 0.0f };
    juce::Point<float> anchor, candidate;
    std::atomic<bool> ctrlReset { false };
    bool dragStarted = false;
    bool wheeling = false;
    juce::Point<int> wheelStart;
    juce::Time lastWheelTime;
    float wheelFineFactor = 0.1f;
    float dragFineFactor = 0.1f;
    bool fine = false;
    bool ctrlHeld = false;
    /** Set while the handle itself sets the control: the editor's slider listener then leaves
        the handle as it is. */
    bool settingControl = false;

private:
    /** The zoom floor, clamped: the handle divides by it. */
    float zoomFloor() const noexcept;
    /** The dot rectangle for a centre on the diagonal. */
    void placeDotAtCentre (float centreX);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThresholdHandle)
};
