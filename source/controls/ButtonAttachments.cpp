/*
 * Binds toggle buttons either to a parameter, through a ParameterAttachment, or to a state
 * property, through a Value. In both bindings ignoreCallbacks is raised while one side writes to
 * the other, so the echo returns at once instead of looping. Property changes pass through
 * toMessageThread before they touch the button.
 */
#include "controls/ButtonAttachments.h"

QorButtonParameterAttachment::QorButtonParameterAttachment (juce::RangedAudioParameter& parameter, juce::Button& b,
                                                            juce::UndoManager* undoManager)
    : button (b),
      attachment (
          parameter, [this] (float f)
          { setValue (f); },
          undoManager)
{
    // Sets the button from the parameter before listening to it, so this first update cannot come
    // back as a click.
    attachment.sendInitialUpdate();
    button.addListener (this);
}

QorButtonParameterAttachment::~QorButtonParameterAttachment()
{
    button.removeListener (this);
}

void QorButtonParameterAttachment::setValue (float newValue)
{
    if (ignoreCallbacks)
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // The notification must be synchronous: listeners then run while ignoreCallbacks is still
    // raised, and buttonClicked does not write the value back.
    button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void QorButtonParameterAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    // Sent inside the gesture the button opened at its press; held so the echo leaves the button alone.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    attachment.setValueAsPartOfGesture (button.getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
NA_QorButtonParameterAttachment::NA_QorButtonParameterAttachment (juce::Value& v, juce::Button& b,
                                                                  juce::UndoManager* um)
    : button (b),
      undoManager (um)
{
    button.addListener (this);
    // The value is bound before the listener is added, so the binding itself triggers no
    // valueChanged.
    value.referTo (v);
    value.addListener (this);

    // Set silently, so no listener hears it; onClick is then called by hand, even if the toggle
    // state did not change.
    button.setToggleState ((bool) value.getValue(), juce::dontSendNotification);

    if (button.onClick != nullptr)
        button.onClick();
}

NA_QorButtonParameterAttachment::~NA_QorButtonParameterAttachment()
{
    value.removeListener (this);
    button.removeListener (this);
}

void NA_QorButtonParameterAttachment::valueChanged (juce::Value&)
{
    // A host restoring its state changes the property on its own thread: the button and whatever
    // its onClick touches are changed only on the message thread.
    toMessageThread.deliver ((bool) value.getValue());
}

void NA_QorButtonParameterAttachment::showStoredState (bool stored)
{
    if (ignoreCallbacks)
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (stored, juce::sendNotificationSync);
}

void NA_QorButtonParameterAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);

    // Has to come before the write below, so that each click can be undone on its own.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    value = button.getToggleState();
}

//==============================================================================
QorButtonAttachment::QorButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                          juce::Button& button)
{
    if (auto* parameter = state.getParameter (parameterId))
    {
        undoManager = state.undoManager;
        attachment = std::make_unique<QorButtonParameterAttachment> (*parameter, button, undoManager);
    }
}

NA_QorButtonAttachment::NA_QorButtonAttachment (juce::Value& value, juce::Button& button, juce::UndoManager* um)
    : undoManager (um),
      attachment (std::make_unique<NA_QorButtonParameterAttachment> (value, button, um))
{
}
