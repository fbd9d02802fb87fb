#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

#include "controls/MessageThreadHop.h"

/** Keeps a slider and an automatable parameter in step. The slider takes the parameter's range,
    text functions and value; its moves reach the parameter inside the gesture that the slider
    opens with a drag notification. The parameter's own echo of a write never sets the slider
    again, so a dragged value stays as dragged. Changes from other threads arrive on the message
    thread. Must be destroyed before the slider and the parameter. Message thread only.
*/
class QorSliderParameterAttachment : private juce::Slider::Listener
{
public:
    QorSliderParameterAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider,
                                  juce::UndoManager* undoManager);
    ~QorSliderParameterAttachment() override;

private:
    /** Message thread. */
    void sliderValueChanged (juce::Slider*) override;

    /** Message thread: a new undo transaction, then the host's gesture begin. */
    void sliderDragStarted (juce::Slider*) override;

    /** Message thread: the host's gesture end. */
    void sliderDragEnded (juce::Slider*) override;

    /** The parameter's real value, on the message thread. */
    void setValue (float newValue);

    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorSliderParameterAttachment)
};

/** Keeps a slider and a non-automatable property of the state tree in step, through a Value that
    updates synchronously. With an undo manager each gesture begins a new transaction. A property
    changed on another thread (a host restoring its state) reaches the slider later, on the message
    thread; a stored value that is not finite is ignored. Must be destroyed before the slider.
*/
class NA_QorSliderParameterAttachment : private juce::Slider::Listener,
                                        private juce::Value::Listener
{
public:
    /** midPoint, when strictly inside range, is placed at half the travel. valueToSlider and
        sliderToValue map stored to shown values and back; either may be empty. */
    NA_QorSliderParameterAttachment (juce::Value& value, juce::Slider& slider,
                                     juce::NormalisableRange<double> range, double midPoint,
                                     juce::UndoManager* undoManager,
                                     std::function<float (float)> valueToSlider,
                                     std::function<float (float)> sliderToValue);
    ~NA_QorSliderParameterAttachment() override;

private:
    /** Message thread. */
    void sliderValueChanged (juce::Slider*) override;

    /** Message thread: a new undo transaction when there is an undo manager. */
    void sliderDragStarted (juce::Slider*) override;

    /** Message thread; nothing to do. */
    void sliderDragEnded (juce::Slider*) override {}

    /** The thread that changed the property: the message thread sets the slider at once, any
        other thread posts the value to it. */
    void valueChanged (juce::Value&) override;

    /** The stored value mapped to the slider, or nothing when it is not finite. */
    std::optional<float> storedToSlider (float stored) const;

    /** Message thread. */
    void showStoredValue (float stored);

    juce::Slider& slider;
    juce::Value value;
    juce::UndoManager* undoManager = nullptr;
    juce::NormalisableRange<double> range;
    bool ignoreCallbacks = false;
    std::function<float (float)> valueToSlider;
    std::function<float (float)> sliderToValue;

    /** Last, so a value still on its way from another thread is dropped first. */
    MessageThreadHop<float> toMessageThread { [this] (float stored)
                                              { showStoredValue (stored); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NA_QorSliderParameterAttachment)
};

/** What MySlider owns for a parameter binding; empty when the id named no parameter. */
struct QorSliderAttachment
{
    std::unique_ptr<QorSliderParameterAttachment> attachment;
};

/** What MySlider owns for a state-property binding. */
struct NA_QorSliderAttachment
{
    NA_QorSliderAttachment (juce::Value& value, juce::Slider& slider, juce::NormalisableRange<double> range,
                            double midPoint, juce::UndoManager* undoManager,
                            std::function<float (float)> valueToSlider,
                            std::function<float (float)> sliderToValue);

    /** Not owned; null without undo. */
    juce::UndoManager* undoManager = nullptr;
    std::unique_ptr<NA_QorSliderParameterAttachment> attachment;
};
