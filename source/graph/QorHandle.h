#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class MySlider;

/** Base of the graph's handles: a component with a value label that shows and edits the value
    of the control the handle belongs to. The concrete handles place themselves from the graph's
    transfer curve. Message thread only.
*/
class QorHandle : public juce::Component,
                  public juce::Label::Listener,
                  public juce::SettableTooltipClient
{
public:
    /** zoomFloor: the graph's zoom floor in dB (the processor's atomic); must outlive the handle. */
    explicit QorHandle (const std::atomic<float>& zoomFloor);
    ~QorHandle() override;

    /** Lights the handle and shows its label, and passes the event to the control. Message thread. */
    void mouseEnter (const juce::MouseEvent& event) override;

    /** Dims the handle, hides its label and passes the event to the control, which ends an open
        wheel gesture. Handles clear their own gesture flags too. Message thread. */
    void mouseExit (const juce::MouseEvent& event) override;

    /** Opens the value label's editor, showing the label first when it is hidden. Message thread. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Passes an edited value on to the control's own text entry, then shows the control's text.
        Message thread. */
    void labelTextChanged (juce::Label*) override;

    /** Hides the label and the control's value box and dims the handle again, unless the pointer
        is still over the handle. Message thread. */
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    /** Re-places the handle from the graph's transfer curve. Message thread. */
    virtual void updateFromCurve() = 0;

    /** Sets the label's text, without notification, to the control's text for its value. */
    void updateValueLabel();

    /** Opacity of an idle handle. */
    static constexpr float idleAlpha = 0.4f;

    /** The graph's zoom floor (not owned). */
    const std::atomic<float>* zoom;

    /** The control whose value the handle edits (not owned); set by the graph container. */
    MySlider* control = nullptr;

    /** The value label; the editor adds it to itself and places it above the graph. Starts hidden. */
    juce::Label label;

    /** Drawing opacity: idleAlpha while idle, hoverAlpha while hovered (here or through its control) or in use. */
    float alpha = idleAlpha;

    /** Extra opacity factor, written by the threshold handle. */
    float edgeFade = 1.0f;

    /** Opacity while hovered or in use. */
    float hoverAlpha = 1.0f;

    /** GUI scale given by the container's layout. */
    float scale = 1.0f;

    /** Side of the graph's square in pixels (300 at scale 1). */
    float box = 300.0f;

    /** Margin around the graph's square in pixels (45 at scale 1). */
    float margin = 45.0f;

    /** Set while the graph panel is closed: hovering the control then leaves the handle dim. */
    bool graphHidden = false;

protected:
    /** At the first drag or wheel event of a gesture: an idle handle lights up and the label shows. */
    void showInUse();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorHandle)
};
