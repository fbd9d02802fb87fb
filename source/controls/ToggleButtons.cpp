#include "controls/ToggleButtons.h"

#include "controls/ButtonAttachments.h"
#include "controls/MySlider.h"
#include "controls/SwitchSlider.h"
#include "processor/Constants.h"

MyToggle_Button::MyToggle_Button() : juce::ToggleButton (juce::String())
{
    setWantsKeyboardFocus (false);
}

MyToggle_Button::~MyToggle_Button()
{
    unbind();
}

void MyToggle_Button::mouseDown (const juce::MouseEvent& e)
{
    onGestureBegin();
    juce::Button::mouseDown (e);
}

void MyToggle_Button::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
    onGestureEnd();
}

void MyToggle_Button::attachToParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterId)
{
    unbind();

    if (state == nullptr)
        return;

    parameterHolder = std::make_unique<QorButtonAttachment> (*state, parameterId, *this);
    parameter = state->getParameter (parameterId);

    if (parameter == nullptr)
        return;

    onGestureBegin = [this]
    {
        if (inGesture.exchange (true))
            return;

        if (parameterHolder->undoManager != nullptr)
            parameterHolder->undoManager->beginNewTransaction();

        parameter->beginChangeGesture();
    };

    onGestureEnd = [this]
    {
        if (inGesture.exchange (false))
            parameter->endChangeGesture();
    };
}

void MyToggle_Button::attachToStateProperty (juce::AudioProcessorValueTreeState* state, const juce::String& propertyId,
                                             bool withUndo)
{
    unbind();

    if (state == nullptr)
        return;

    auto* undoManager = withUndo ? state->undoManager : nullptr;
    auto value = state->state.getPropertyAsValue (juce::Identifier (propertyId), undoManager, true);
    stateHolder = std::make_unique<NA_QorButtonAttachment> (value, *this, undoManager);
}

void MyToggle_Button::unbind()
{
    // A press still held (the editor closing, a re-binding pass) ends its gesture while the old
    // binding is there: the host gets the end, and the next press can open a gesture again.
    if (inGesture)
        onGestureEnd();

    stateHolder.reset();
    parameterHolder.reset();
    parameter = nullptr;
    onGestureBegin = [] {};
    onGestureEnd = [] {};
}

//==============================================================================
QorToggle_Button::QorToggle_Button() : QorToggle_Button (new QorTooggleButton_LAF()) {}

QorToggle_Button::QorToggle_Button (QorTooggleButton_LAF* lookToOwn) : look (lookToOwn)
{
    setLookAndFeel (look.get());
}

QorToggle_Button::~QorToggle_Button()
{
    setLookAndFeel (nullptr);
}

void QorToggle_Button::setBoundsScaled (float x, float y, float width, float height,
                                        const float& newScale, const bool& forceRedraw)
{
    scale = newScale;
    const auto passOn = newScale != lastScale || forceRedraw;

    setBounds ((int) x, (int) y, (int) width, (int) height);

    if (passOn)
    {
        lastScale = newScale;
        look->setScale (width, height, newScale);
    }
}

//==============================================================================
Pretend_Button::Pretend_Button (SwitchSlider* companionSwitch) : companion (companionSwitch)
{
    setLookAndFeel (&embeddedLook);
}

Pretend_Button::~Pretend_Button()
{
    setLookAndFeel (nullptr);
}

void Pretend_Button::setBoundsScaled (float x, float y, float width, float height, const float&, const bool&)
{
    setBounds ((int) x, (int) y, (int) width, (int) height);
}

bool Pretend_Button::isInPressColumn (const juce::MouseEvent& e)
{
    return e.x == juce::roundToInt (e.mouseDownPosition.x);
}

void Pretend_Button::mouseEnter (const juce::MouseEvent& e)
{
    if (companion != nullptr)
        companion->mouseEnter (e);
}

void Pretend_Button::mouseExit (const juce::MouseEvent& e)
{
    if (companion != nullptr)
        companion->mouseExit (e);
}

void Pretend_Button::mouseDown (const juce::MouseEvent& e)
{
    if (companion != nullptr)
        companion->mouseDown (e);
}

void Pretend_Button::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (companion != nullptr)
        companion->mouseWheelMove (e, wheel);
}

void Pretend_Button::mouseDrag (const juce::MouseEvent& e)
{
    if (companion != nullptr && ! isInPressColumn (e))
        companion->mouseDrag (e);
}

void Pretend_Button::mouseUp (const juce::MouseEvent& e)
{
    if (isInPressColumn (e))
        setToggleState (! getToggleState(), juce::sendNotificationSync);

    if (companion != nullptr)
        companion->mouseUp (e);
}

void Pretend_Button::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (companion != nullptr && companion->valueBoxEnabled)
        companion->mouseDoubleClick (e);
}

//==============================================================================
FILTER_Button::FILTER_Button (SwitchSlider* filterTypeSwitch) : Pretend_Button (filterTypeSwitch) {}

void FILTER_Button::mouseEnter (const juce::MouseEvent& e) { juce::Button::mouseEnter (e); }
void FILTER_Button::mouseExit (const juce::MouseEvent& e) { juce::Button::mouseExit (e); }
void FILTER_Button::mouseDown (const juce::MouseEvent& e) { MyToggle_Button::mouseDown (e); }
void FILTER_Button::mouseDrag (const juce::MouseEvent& e) { juce::Button::mouseDrag (e); }
void FILTER_Button::mouseUp (const juce::MouseEvent& e) { MyToggle_Button::mouseUp (e); }

void FILTER_Button::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Component::mouseWheelMove (e, wheel);
}

void FILTER_Button::installClickHandler()
{
    onClick = [this]
    { showToggleState(); };
    onClick();
}

void FILTER_Button::showToggleState()
{
    const auto on = getToggleState();

    // Run once at construction, when the editor may not have given the knob yet: the knob's
    // steps wait for it.
    if (filterFrequencyControl != nullptr)
        filterFrequencyControl->descLabel.setColour (juce::Label::textColourId, on ? lightColour : greyColour);

    if (companion != nullptr)
        companion->look->active = on;

    if (filterFrequencyControl != nullptr)
    {
        filterFrequencyControl->setEnabled (on);
        filterFrequencyControl->repaint();
    }

    if (companion != nullptr)
        companion->repaint();
}

//==============================================================================
LOOKAHEAD_Button::LOOKAHEAD_Button (SwitchSlider* lookAheadSwitch) : Pretend_Button (lookAheadSwitch) {}

void LOOKAHEAD_Button::mouseDrag (const juce::MouseEvent& e)
{
    if (companion != nullptr)
        companion->mouseDrag (e);
}

void LOOKAHEAD_Button::mouseUp (const juce::MouseEvent& e)
{
    if (companion != nullptr)
        companion->mouseUp (e);
}

void LOOKAHEAD_Button::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (companion != nullptr)
        companion->mouseDoubleClick (e);
}

void LOOKAHEAD_Button::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (companion != nullptr)
        companion->modifierKeysChanged (modifiers);
}

void LOOKAHEAD_Button::installClickHandler()
{
    onClick = [this]
    { showToggleState(); };
    onClick();
}

void LOOKAHEAD_Button::showToggleState()
{
    if (companion == nullptr)
        return;

    const auto on = getToggleState();
    companion->descLabel.setColour (juce::Label::textColourId, on ? lightColour : greyColour);
    companion->look->active = on;
    companion->repaint();
}
