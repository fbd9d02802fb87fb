/*
 * Turns mouse, wheel and typed input into slider values and brackets the changes in gestures. The
 * handlers call onGestureBegin and onGestureEnd, which do nothing until a binding points them at
 * openGesture and closeGesture; those two share inGesture, so repeated calls open or close only
 * once. A changed value comes back through valueChanged, which refreshes the value box, while
 * typed text arrives through labelTextChanged. Both attach methods unbind first, so a parameter
 * binding and a state binding replace each other.
 */
#include "controls/MySlider.h"

#include "controls/GuiSeams.h"
#include "controls/PointerOver.h"
#include "controls/SliderAttachments.h"
#include "controls/ValueExpression.h"
#include "graph/QorHandle.h"
#include "processor/Constants.h"

#include <cmath>

MySlider::MySlider()
{
    // The box gets the address of scale rather than a copy, so later changes of the member are
    // visible through it.
    textBox.scaleSource = &scale;
    textBox.setFont (futuraMediumFont().withHeight (12.0f * scale));
    textBox.setColour (juce::Label::backgroundColourId, lightColour);
    textBox.setColour (juce::Label::outlineColourId, juce::Colour (0xff000000));
    textBox.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff000000));
    textBox.setColour (juce::Label::textColourId, darkColour);
    textBox.setColour (juce::Label::textWhenEditingColourId, darkColour);
    textBox.setColour (juce::TextEditor::backgroundColourId, lightColour);
    textBox.setColour (juce::TextEditor::highlightColourId, blueTranslucentColour);
    textBox.setColour (juce::TextEditor::highlightedTextColourId, darkColour);
    textBox.setJustificationType (juce::Justification::centred);
    textBox.setAlwaysOnTop (true);
    textBox.addListener (this);
    textBox.setOpaque (true);

    descLabel.setFont (futuraMediumFont().withHeight (12.0f * scale));
    descLabel.setColour (juce::Label::textColourId, lightColour);
    descLabel.setJustificationType (juce::Justification::centred);

    for (auto* label : { &minLabel, &maxLabel })
    {
        label->setFont (futuraMediumFont().withHeight (10.0f * scale));
        label->setColour (juce::Label::textColourId, valueLabelColour);
        label->setJustificationType (juce::Justification::centred);
        label->owner = this;
    }

    lastClickTime = GuiSeams::currentTimeMillis();
}

// The members go in reverse order: the drag notification first, so the end of an open gesture
// reaches the host while the attachments still listen.
MySlider::~MySlider() = default;

//==============================================================================
void MySlider::mouseEnter (const juce::MouseEvent&)
{
    if (textBox.showOnHover)
        textBox.setVisible (true);

    if (linkedHandle != nullptr && ! linkedHandle->graphHidden)
    {
        linkedHandle->alpha = 1.0f;
        linkedHandle->label.setVisible (true);
        linkedHandle->repaint();
    }
}

void MySlider::mouseExit (const juce::MouseEvent&)
{
    dragMoved = false;
    textBox.setVisible (false);
    dimLinkedHandle();
    // Wheel events open a gesture but have no release to close it, so leaving the control does.
    // Without an open gesture this has no effect.
    onGestureEnd();
}

void MySlider::mouseDown (const juce::MouseEvent& e)
{
    if (isDoubleClick (e))
        return;

    onGestureBegin();
}

void MySlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // A box that does not show on hover is not opened for typing either.
    if (! textBox.showOnHover)
        return;

    if (! textBox.isVisible())
        textBox.setVisible (true);

    textBox.showEditor();

    if (auto* editor = textBox.getCurrentTextEditor())
        editor->setJustification (juce::Justification::centredTop);
}

void MySlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto time = e.eventTime.toMilliseconds();
    // Events with the same timestamp count once. Each handled event moves the value by at least
    // one interval, so a duplicate would move it twice.
    if (time == lastWheelTime)
        return;

    lastWheelTime = time;

    if (e.mods.isAnyMouseButtonDown())
        return;

    const auto v = (float) getValue();
    const auto step = getWheelChange (v, wheel, e.mods);

    // At the end of the travel the step is 0. Going on would open a gesture for nothing, and the
    // sign test below would treat 0 as a downward step.
    if (step == 0.0f)
        return;

    onGestureBegin();

    const auto interval = (float) getInterval();
    // The step's size is raised to one interval and its sign kept: with interval 1 and value 5, a
    // step of -0.3 gives 4. Otherwise snapping could swallow small wheel movements.
    const auto newValue = v + (step > 0.0f ? 1.0f : -1.0f) * juce::jmax (std::abs (step), interval);
    setValue (snapValue (newValue, notDragging), juce::sendNotificationAsync);
}

void MySlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Makes the current value and the last pointer position the new origin, so the changed speed
    // applies only to movement from here on.
    const auto reanchor = [this]
    {
        anchorY = lastY;
        anchorX = lastX;
        startValue = (float) getValue();
    };

    // Comparing with the stored state ignores changes of other modifiers, which would otherwise
    // move the anchor needlessly.
    if (modifiers.isShiftDown() != fineMode)
    {
        reanchor();
        fineMode = modifiers.isShiftDown();
    }

    if (modifiers.isAltDown() != altMode)
    {
        reanchor();
        altMode = modifiers.isAltDown();
    }
}

void MySlider::valueChanged()
{
    // Tells labelTextChanged that the box's text has already been refreshed.
    valueChangedFlag = true;
    textBox.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void MySlider::labelTextChanged (juce::Label* label)
{
    valueChangedFlag = false;
    const auto oldValue = getValue();
    const auto text = label->getText();
    auto v = oldValue;

    // The slider's own text function takes precedence, so a bound parameter reads its own units.
    // Otherwise the text is parsed as an expression, and a failed parse leaves v at the old value.
    if (valueFromTextFunction != nullptr)
    {
        v = valueFromTextFunction (text);
    }
    else
    {
        auto parsed = text;
        if (parseValueExpression (parsed, {}))
            v = parsed.getDoubleValue();
    }

    // "nan" or "inf" read by a parameter's own text function would reach the host and the engine.
    if (! std::isfinite (v))
        v = oldValue;

    if (v != oldValue)
    {
        onGestureBegin();
        // The synchronous notification runs valueChanged before the flag is tested below and
        // before the gesture closes.
        setValue (v, juce::sendNotificationSync);
        onGestureEnd();
    }

    // No change was reported, so the box still shows what was typed. With a range of 0 to 10 and
    // the value at 10, typing 20 is clamped to 10 and reports nothing; this call puts the text for
    // 10 back.
    if (! valueChangedFlag)
        valueChanged();
}

void MySlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    // While the pointer is over the control the box stays, as on hover; mouseExit hides it later.
    if (isPointerOver (*this))
        return;

    textBox.setVisible (false);
    dimLinkedHandle();
}

//==============================================================================
void MySlider::setLabelsAlpha (const float& alpha)
{
    descLabel.setAlpha (alpha);
    minLabel.setAlpha (alpha);
    maxLabel.setAlpha (alpha);
}

bool MySlider::isDoubleClick (const juce::MouseEvent& e)
{
    // Call this once per press: each test restarts the clock, so a second test of the same press
    // would report a double click. With 1000 recorded, a press at 1400 counts and one at 1401 does
    // not. A third quick press counts again.
    const auto sincePrevious = e.eventTime.toMilliseconds() - lastClickTime;
    lastClickTime = GuiSeams::currentTimeMillis();
    doubleClickSeen = sincePrevious < 401;
    return doubleClickSeen;
}

float MySlider::getWheelStep (float value, float delta)
{
    // Works in proportions of the travel, so a skewed range moves evenly along the control. On a
    // linear 0 to 100 range, delta 0.2 adds 0.03: from 50 the change is 3, from 99 the limit cuts
    // it to 1.
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + (double) (float) (0.15 * delta));
    return (float) proportionOfLengthToValue (proportion) - value;
}

float MySlider::getWheelChange (float value, const juce::MouseWheelDetails& wheel, const juce::ModifierKeys& mods)
{
    auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;

    const auto change = getWheelStep (value, delta);
    return mods.isShiftDown() ? change * fineWheelFactor : change;
}

void MySlider::pressAlongAxis (const juce::MouseEvent& e, float position, float& anchor, float& last, bool& dragging)
{
    if (isDoubleClick (e))
        return;

    // Opened before the ctrl test, so that a reset is a gesture like a drag.
    onGestureBegin();

    if (e.mods.isCtrlDown())
    {
        resetDone = true;
        setValue (resetValue, juce::sendNotificationAsync);
    }
    else
    {
        // The anchor and the last position start out equal, so the drag begins with no distance
        // covered and from the current value.
        dragging = true;
        anchor = last = position;
        startValue = (float) getValue();
    }

    if (! textBox.isVisible())
        textBox.setVisible (true);

    pressed = true;
    fineMode = e.mods.isShiftDown();
}

//==============================================================================
void MySlider::attachToParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterId)
{
    unbind();

    if (state == nullptr || parameterId.isEmpty())
        return;

    auto holder = std::make_unique<QorSliderAttachment>();

    if (auto* parameter = state->getParameter (parameterId))
    {
        holder->attachment = std::make_unique<QorSliderParameterAttachment> (*parameter, *this, state->undoManager);
        // Shows the parameter's current value without notifying, so that binding does not count as
        // a change by the user.
        setValue (state->getRawParameterValue (parameterId)->load(), juce::dontSendNotification);
    }

    parameterHolder = std::move (holder);
    onGestureBegin = [this]
    { openGesture(); };
    onGestureEnd = [this]
    { closeGesture(); };
}

void MySlider::attachToStateProperty (juce::AudioProcessorValueTreeState* state, const juce::String& propertyId,
                                      juce::NormalisableRange<double> range, double midPoint, bool withUndo,
                                      std::function<float (float)> valueToSlider,
                                      std::function<float (float)> sliderToValue)
{
    unbind();

    if (state == nullptr || propertyId.isEmpty())
        return;

    // Without undo the property is written with no undo manager, and the gesture functions stay
    // the empty ones that unbind has set.
    auto* undoManager = withUndo ? state->undoManager : nullptr;
    auto value = state->state.getPropertyAsValue (propertyId, undoManager, true);

    stateHolder = std::make_unique<NA_QorSliderAttachment> (value, *this, range, midPoint, undoManager,
                                                            std::move (valueToSlider), std::move (sliderToValue));

    if (withUndo)
    {
        onGestureBegin = [this]
        { openGesture(); };
        onGestureEnd = [this]
        { closeGesture(); };
    }
}

//==============================================================================
void MySlider::openGesture()
{
    // Each wheel event asks for a gesture; only the first one opens it, which makes the whole
    // sequence one change.
    if (inGesture.exchange (true))
        return;

    // Any old notification must send its drag end before the new one sends its drag start.
    // Assigning alone would construct the new one first.
    dragNotification.reset();
    dragNotification = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
}

void MySlider::closeGesture()
{
    if (! inGesture.exchange (false))
        return;

    dragNotification.reset();
}

void MySlider::unbind()
{
    // An open gesture (a wheel sequence, a held press) ends while the old binding still listens:
    // the host gets its end, and the next gesture can open.
    closeGesture();

    stateHolder.reset();
    parameterHolder.reset();
    // Empty lambdas rather than null functions, because the handlers call them without testing.
    onGestureBegin = [] {};
    onGestureEnd = [] {};
}

void MySlider::dimLinkedHandle()
{
    if (linkedHandle == nullptr)
        return;

    // Undoes what mouseEnter did to the handle: back to the idle opacity, with its label hidden.
    linkedHandle->alpha = QorHandle::idleAlpha;
    linkedHandle->label.setVisible (false);
    linkedHandle->repaint();
}
