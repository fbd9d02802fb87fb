#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "controls/MessageThreadHop.h"

/** Keeps a toggle button and an automatable parameter in step. A click sends 1 or 0 inside the
    gesture that the button opened at its press; the parameter's echo of that write never sets the
    button again. Changes from other threads arrive on the message thread. Must be destroyed before
    the button and the parameter. Message thread only.
*/
class QorButtonParameterAttachment : private juce::Button::Listener
{
public:
    QorButtonParameterAttachment (juce::RangedAudioParameter& parameter, juce::Button& button,
                                  juce::UndoManager* undoManager);
    ~QorButtonParameterAttachment() override;

private:
    /** Message thread. */
    void buttonClicked (juce::Button*) override;

    /** Message thread; nothing to do. */
    void buttonStateChanged (juce::Button*) override {}

    /** The parameter's real value, on the message thread. */
    void setValue (float newValue);

    juce::Button& button;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorButtonParameterAttachment)
};

/** Keeps a toggle button and a property of the state tree in step, through a Value that updates
    synchronously. With an undo manager every click begins a new transaction. The button's onClick
    runs once at construction, so whatever depends on it matches the stored state. A property
    changed on another thread reaches the button later, on the message thread. Must be destroyed
    before the button.
*/
class NA_QorButtonParameterAttachment : private juce::Button::Listener,
                                        private juce::Value::Listener
{
public:
    NA_QorButtonParameterAttachment (juce::Value& value, juce::Button& button, juce::UndoManager* undoManager);
    ~NA_QorButtonParameterAttachment() override;

private:
    /** Message thread. */
    void buttonClicked (juce::Button*) override;

    /** Message thread; nothing to do. */
    void buttonStateChanged (juce::Button*) override {}

    /** The thread that changed the property: the message thread sets the button at once, any other
        thread posts the state to it. */
    void valueChanged (juce::Value&) override;

    /** Message thread. */
    void showStoredState (bool stored);

    juce::Button& button;
    juce::Value value;
    juce::UndoManager* undoManager = nullptr;
    bool ignoreCallbacks = false;

    /** Last, so a state still on its way from another thread is dropped first. */
    MessageThreadHop<bool> toMessageThread { [this] (bool stored)
                                             { showStoredState (stored); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NA_QorButtonParameterAttachment)
};

/** What a toggle button owns for a parameter binding; empty when the id names no parameter. */
struct QorButtonAttachment
{
    QorButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Button& button);

    /** The state's undo manager when the parameter exists, else null (not owned). */
    juce::UndoManager* undoManager = nullptr;
    std::unique_ptr<QorButtonParameterAttachment> attachment;
};

/** What a toggle button owns for a state-property binding. */
struct NA_QorButtonAttachment
{
    NA_QorButtonAttachment (juce::Value& value, juce::Button& button, juce::UndoManager* undoManager);

    /** Not owned; null without undo. */
    juce::UndoManager* undoManager = nullptr;
    std::unique_ptr<NA_QorButtonParameterAttachment> attachment;
};
