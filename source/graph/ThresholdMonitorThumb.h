#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class MySlider;

/** The threshold marker: a thin bar over the level meters at the height of the threshold on the
    meters' dB scale (0 dB at `top`, the zoom floor `span` pixels below). Dragging it vertically
    sets the threshold control, -60 to 0 dB; the wheel goes to the parent. The bar's sizes are
    fixed pixel sizes at every GUI scale. Message thread. */
class ThresholdMonitorThumb : public juce::Component,
                              public juce::SettableTooltipClient
{
public:
    /** thresholdControl: the threshold slider; zoomFloor: in dB. Both must outlive the marker. */
    ThresholdMonitorThumb (MySlider& thresholdControl, const std::atomic<float>& zoomFloor);

    /** Moves the bar to dB on the scale of the current zoom floor. A value that is not finite
        leaves the bar where it is. Message thread. */
    void setThresholdDb (const float& dB);

    /** Message thread. */
    void paint (juce::Graphics& g) override;
    /** True in the bar's band grown by 3 px above and below. */
    bool hitTest (int x, int y) override;

    /** Message thread: opens the control's gesture. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Message thread: sets the control (asynchronously) to the dB under the grabbed bar. */
    void mouseDrag (const juce::MouseEvent& event) override;
    /** Message thread: closes the gesture the press opened, so the host's touch and the undo
        step end with the drag. */
    void mouseUp (const juce::MouseEvent& event) override;

    /** Full colour; dimmed while the plug-in is off. */
    bool lit = true;
    /** The dB value last given to setThresholdDb. */
    float threshold = 0.0f;
    /** y of the bar's centre. */
    float centre = 0.0f;
    const std::atomic<float>* zoom;
    /** x, y, width and height of the bar's band. */
    juce::Rectangle<float> hitBand;
    /** The rounded bar around y = 0. */
    juce::Path bar;
    /** Band top minus pointer y at the press. */
    float grabOffset = 0.0f;
    /** Copied into barScale when dirty is set. */
    float scaleSource = 1.0f;
    std::atomic<bool> dirty { true };
    /** Drawing unit k of the bar. */
    float barScale = 1.0f;
    /** Height of the meters' scale in pixels, and y of 0 dB in this component; set by the layout. */
    float span = 0.0f;
    float top = 0.0f;
    MySlider* control;

private:
    /** The zoom floor, clamped: the marker divides by it. */
    float zoomFloor() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThresholdMonitorThumb)
};
