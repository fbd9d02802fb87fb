#pragma once

#include "graph/QorHandle.h"
#include "processor/Constants.h"

#include <atomic>

struct TransferCurve;

/** The ratio handle: the curve's two straight lines through the threshold point, the 1:1 line
    below it and the ratio line above it. Dragging or wheeling turns the ratio line around the
    threshold point, and its angle becomes the ratio control's value; a ctrl-click resets the
    control. The graph container lays it out over the box exactly and re-places it whenever the
    threshold or the ratio changed.

    A direction of angle theta is (sin theta, -cos theta), clockwise from straight up: a ratio r
    lies at theta = pi/2 - atan (1/r), pi/4 for 1:1, pi/2 for an infinite ratio and beyond pi/2
    for negative ratios. Message thread only. */
class RatioHandleLines : public QorHandle
{
public:
    /** curve: the graph's curve (its threshold is read, its ratio read and written); ratioAngle:
        the angle shared with the knee handle; wheeling: the container's flag of a running wheel
        gesture. All must outlive the handle. */
    RatioHandleLines (TransferCurve& curve, float& ratioAngle, const std::atomic<float>& zoomFloor, bool& wheeling);

    /** The angle of ratio r, and the ratio of angle theta (10000, an infinite ratio, at exactly
        pi/2). */
    static float angleOfRatio (float r) noexcept;
    static float ratioOfAngle (float theta) noexcept;

    /** The lower line, then the ratio line, in the accent colour at the handle's alpha. Message thread. */
    void paint (juce::Graphics& g) override;
    /** Message thread. */
    void resized() override;
    /** Within 10 px (at every GUI scale) of the ratio line, or of the wheel's start point while
        wheeling. */
    bool hitTest (int x, int y) override;

    /** Message thread: as every handle's; the wheel gesture and the drag end. */
    void mouseExit (const juce::MouseEvent& event) override;
    /** Message thread: opens the gesture (not for a double click) and records the grab; ctrl
        resets the control instead. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Message thread: turns the line with the pointer around the threshold point, ten times
        slower with shift, and sets the ratio from its angle. */
    void mouseDrag (const juce::MouseEvent& event) override;
    /** Message thread: closes the press's gesture. */
    void mouseUp (const juce::MouseEvent& event) override;
    /** Message thread: turns the line by 0.9 radians per wheel unit (0.06 of it with shift);
        turning up lowers the ratio. */
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    /** Message thread: re-anchors a drag when shift changes, so the line does not jump. */
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    /** Takes the angle from the curve's ratio and places both lines at the threshold point, then
        the value label. Message thread. */
    void updateFromCurve() override;

    /** Places the ratio line from P along the angle: it starts offset away from P and runs far
        beyond the box (the component clips it). */
    void updateLine (juce::Point<float> thresholdPoint);

    /** Keeps the angle between 1:1 and an infinite ratio, or the steepest negative ratio when alt
        is held or the ratio is already negative. */
    void clampAngle (const juce::MouseEvent& event);

    /** The threshold point in the handle's coordinates. */
    juce::Point<float> thresholdPoint() const noexcept;

    /** The angle of the direction from the threshold point to p. */
    float pointerAngle (juce::Point<float> p) const noexcept;

    TransferCurve* curve;
    float* angle;

    float grabAngle = 0.0f;
    std::atomic<float> angleAtGrab { 0.0f };
    std::atomic<float> lastPointerAngle { 0.0f };

    /** Distance of the line's start from the threshold point: 7.5 s after layout. */
    float offset = 7.5f;

    /** 1:1, an infinite ratio, and about 3.0419: the steepest negative ratio, about -0.1. */
    const float minimumAngle = pi / 4.0f;
    const float maximumAngle = pi / 2.0f;
    const float extendedMaximum = pi / 2.0f + std::atan (9.99996185f);

    juce::Line<float> ratioLine, lowerLine;

    float fineFactor = 0.1f;
    bool fine = false;
    bool ctrlReset = false;
    bool dragStarted = false;
    bool* wheeling;
    juce::Point<int> wheelStart;
    juce::Time lastWheelTime;

private:
    /** Stores the ratio of the current angle in the curve and sets the control to it. */
    void applyAngle();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioHandleLines)
};
