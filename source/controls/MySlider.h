#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

#include "controls/SliderLabels.h"

class QorHandle;
struct QorSliderAttachment;
struct NA_QorSliderAttachment;

/** Root of every custom slider: knobs, faders and, through the switch bases, the switches.

    It keeps the framework slider's value, range, text conversion and listeners, and does its own
    pressing, wheel and double-click handling. Around the slider it carries a value box, a title
    label and two end labels (the editor adds them to its own tree and places them), links to a
    graph handle that lights up while the pointer is over the control, and binds itself to a
    parameter or a state property. One press, one wheel sequence or one typed entry is one change
    gesture for the host and one undo step. Message thread only.
*/
class MySlider : public juce::Slider,
                 public juce::Label::Listener
{
public:
    MySlider();
    ~MySlider() override;

    //==============================================================================
    /** Shows the value box and lights the linked handle. Message thread. */
    void mouseEnter (const juce::MouseEvent&) override;

    /** Hides the value box, dims the linked handle and ends an open wheel gesture. Message thread. */
    void mouseExit (const juce::MouseEvent&) override;

    /** Opens a gesture unless the press is a double click. Kinds replace it. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Opens the value box for typing. Message thread. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Moves the value by 0.15 of the travel per wheel unit, at least one interval; the gesture it
        opens stays open until the pointer leaves the control. Message thread. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** Re-anchors a drag when shift or alt changes, so the value does not jump. Message thread. */
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    /** Shows the current value's text in the value box. Message thread. */
    void valueChanged() override;

    /** Takes a typed value from the value box (or a graph handle's label). Text that does not give
        a finite number changes nothing and puts the current value's text back. Message thread. */
    void labelTextChanged (juce::Label*) override;

    /** Hides the value box and dims the linked handle unless the pointer is over the control.
        Message thread. */
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    //==============================================================================
    /** Gives the title and end labels the component alpha; the value box keeps its own. */
    virtual void setLabelsAlpha (const float& alpha);

    /** Each kind reads the GUI scale, updates its fonts when the scale changed and sets its bounds. */
    virtual void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) = 0;

    /** True when the press comes at most 400 ms after the time recorded at the previous test (or at
        construction); records the wall-clock time of this test. */
    bool isDoubleClick (const juce::MouseEvent&);

    /** The value change for a wheel movement of delta units at value: 0.15 of the travel per unit,
        in the slider's own proportion, never beyond the ends. */
    float getWheelStep (float value, float delta);

    /** The wheel's change of the value at value: the larger axis of the movement (x reversed),
        turned round for a reversed wheel, through getWheelStep, times fineWheelFactor with shift. */
    float getWheelChange (float value, const juce::MouseWheelDetails& wheel, const juce::ModifierKeys& mods);

    /** The press of a slider dragged along one axis: opens the gesture; a ctrl-click resets to
        resetValue (drags then wait for the release), any other press anchors the drag at
        position and sets dragging; shows the value box. A double-click press does nothing. */
    void pressAlongAxis (const juce::MouseEvent& e, float position, float& anchor, float& last, bool& dragging);

    //==============================================================================
    /** Binds the slider to the parameter id of state (the slider takes the parameter's range, text
        functions and value). Ends an open gesture and any previous binding first. A null state or
        an empty id leaves the slider unbound. Message thread. */
    void attachToParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterId);

    /** Binds the slider to the state property id of state. range is the property's stored range;
        midPoint, when strictly inside it, sits at half the travel. withUndo makes each gesture
        one undo transaction of the state's undo manager. valueToSlider and sliderToValue map
        between stored and shown values and may be empty. Ends an open gesture and any previous
        binding first. Message thread. */
    void attachToStateProperty (juce::AudioProcessorValueTreeState* state, const juce::String& propertyId,
                                juce::NormalisableRange<double> range, double midPoint, bool withUndo,
                                std::function<float (float)> valueToSlider,
                                std::function<float (float)> sliderToValue);

    //==============================================================================
    /** Graph handle lit while the pointer is over the control (not owned); may be null. */
    QorHandle* linkedHandle = nullptr;

    SliderTextBox textBox;
    SliderDescLabel descLabel;
    SliderValueLabel minLabel;
    SliderValueLabel maxLabel;

    /** Text colour of the end labels. */
    juce::Colour valueLabelColour { 0xffa4a68d };

    /** Event time (ms since 1970) of the last wheel event handled. */
    juce::int64 lastWheelTime = 0;

    std::unique_ptr<QorSliderAttachment> parameterHolder;
    std::unique_ptr<NA_QorSliderAttachment> stateHolder;

    /** A change gesture is open. */
    std::atomic<bool> inGesture { false };

    /** Open and close a change gesture; the bindings fill them. Never empty. */
    std::function<void()> onGestureBegin = [] {};
    std::function<void()> onGestureEnd = [] {};

    /** Drag anchor: value and pointer position at the anchor, pointer position at the last drag event. */
    float startValue = 0.0f;
    float anchorY = 0.0f;
    float lastY = 0.0f;
    float anchorX = 0.0f;
    float lastX = 0.0f;

    /** Value that a ctrl-click sets; given by the binding pass. */
    float resetValue = 0.0f;

    /** Drag and wheel speed multipliers while shift is held. */
    float fineDragFactor = 1.0f;
    float fineWheelFactor = 1.0f;

    /** Tells the binding pass to give fineWheelFactor the value of fineDragFactor. */
    bool wheelFactorFollows = true;

    bool fineMode = false; // shift was held when the drag was last anchored
    bool altMode = false; // alt was held when the drag was last anchored
    bool resetDone = false; // the press was a ctrl-click reset; drags wait for the release
    bool dragMoved = false; // the press has produced a drag event
    bool pressed = false; // the mouse button is down on the control

    /** GUI scale at the last setBoundsScaled, and the one the fonts were last set for (-1: never). */
    float scale = 1.0f;
    float lastScale = -1.0f;

    /** Set by every valueChanged call. */
    bool valueChangedFlag = false;

    /** The drag notification of the open gesture. */
    std::unique_ptr<juce::Slider::ScopedDragNotification> dragNotification;

    /** Wall-clock time (ms since 1970) recorded by the last double-click test. */
    juce::int64 lastClickTime = 0;

    /** The last press was a double click. */
    bool doubleClickSeen = false;

private:
    void openGesture();
    void closeGesture();
    void unbind();
    void dimLinkedHandle();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySlider)
};
