#include "controls/SwitchSlider.h"

#include "controls/GuiScale.h"
#include "controls/PointerOver.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    bool hasModifier (const juce::MouseEvent& e)
    {
        return e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
    }
}

SwitchSlider::SwitchSlider (SwitchSlider_LAF* lookToOwn)
    : look (lookToOwn)
{
    if (&getLookAndFeel() != look.get())
        setLookAndFeel (look.get());

    setSliderSnapsToMousePosition (false);
    setVelocityBasedMode (false);
}

// The look goes with the switch, after the component stops referring to it.
SwitchSlider::~SwitchSlider()
{
    setLookAndFeel (nullptr);
}

//==============================================================================
void SwitchSlider::mouseEnter (const juce::MouseEvent& e)
{
    hovering = true;
    const auto area = areaAt (e.getPosition());
    look->hoverArea = area != 0 ? area : 2;
    repaint();
}

void SwitchSlider::mouseMove (const juce::MouseEvent& e)
{
    followHover (e.getPosition());
}

void SwitchSlider::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    look->hoverArea = 0;
    repaint();
}

void SwitchSlider::mouseDown (const juce::MouseEvent& e)
{
    if (hasModifier (e))
        return;

    const auto area = areaAt (e.getPosition());
    pressedArea = area != 0 ? area : 2;
}

void SwitchSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isPointerOver (*this))
    {
        if (hovering)
        {
            hovering = false;
            look->hoverArea = 0;
            repaint();
        }
        return;
    }

    hovering = true;
    const auto area = areaAt (e.getPosition());

    if (area == 0 || area == look->hoverArea)
        return;

    setHoverArea (area == pressedArea ? area : 0);
}

void SwitchSlider::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()))
    {
        const auto v = std::trunc (getValue());
        const auto area = areaAt (e.getPosition());

        // Position 0 is the first area (1), position 1 the second (2).
        if (v == 0.0 || v == 1.0)
        {
            const auto ownArea = v == 0.0 ? 1 : 2;
            const auto otherArea = 3 - ownArea;

            if (area == otherArea)
            {
                if (pressedArea == otherArea)
                    changeTo (1.0 - v);
            }
            else
            {
                look->hoverArea = ownArea;
                repaint();
            }
        }
    }

    pressedArea = 0;
}

void SwitchSlider::valueChanged()
{
    valueChangedFlag = true;

    if (valueBoxEnabled)
        textBox.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void SwitchSlider::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    scale = getGuiScale().scale;

    if (scale != lastScale)
    {
        lastScale = scale;
        look->updateScale();
    }

    setBounds ((int) x, (int) y, (int) width, (int) height);
}

//==============================================================================
int SwitchSlider::areaAt (juce::Point<int> p) const
{
    if (look->leftArea.hitArea.contains (p))
        return 1;
    if (look->middleArea.hitArea.contains (p))
        return 3;
    if (look->rightArea.hitArea.contains (p))
        return 2;
    return 0;
}

void SwitchSlider::setHoverArea (int area)
{
    if (look->hoverArea == area)
        return;

    look->hoverArea = area;
    repaint();
}

bool SwitchSlider::followHover (juce::Point<int> p)
{
    const auto area = areaAt (p);

    if (area == 0 || area == look->hoverArea)
        return false;

    setHoverArea (area);
    return true;
}

void SwitchSlider::changeTo (double position)
{
    // The framework's own press and release would close the gesture before an asynchronous value
    // arrives, and with alt held its press resets to the default first.
    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (position, juce::sendNotificationSync);
}

void SwitchSlider::placeSwitch (float x, float y, float lookWidth, float boundsWidth, float height, bool setTitleFont)
{
    look->setSwitchGeometry (x, y, lookWidth, height);

    if (setTitleFont)
        descLabel.setFont (futuraMediumFont().withHeight (12.0f * getGuiScale().scale));

    setBounds ((int) x, (int) y, (int) boundsWidth, (int) height);
}

//==============================================================================
void SwitchSlider::slideEnter()
{
    if (valueBoxEnabled)
        textBox.setVisible (true);
}

void SwitchSlider::slideExit()
{
    if (valueBoxEnabled)
        textBox.setVisible (false);

    // Only a wheel gesture is left open at the exit; closing nothing here keeps a hover-out from
    // writing the settings of the switches whose gesture end saves them.
    if (wheelGestureOpen)
    {
        wheelGestureOpen = false;
        onGestureEnd();
    }
}

void SwitchSlider::slideDown (const juce::MouseEvent& e)
{
    pressAlongAxis (e, (float) e.x, anchorX, lastX, dragging);
}

void SwitchSlider::slideDrag (const juce::MouseEvent& e, float sensitivity)
{
    // A switch without width has no distance to divide by.
    if (! dragging || resetDone || getWidth() <= 0)
        return;

    lastX = (float) e.x;
    auto delta = (getMaximum() - getMinimum()) / (double) getWidth() * (double) (lastX - anchorX);
    delta *= (double) (e.mods.isShiftDown() ? fineDragFactor * sensitivity : sensitivity);
    setValue ((double) ((float) delta + startValue), juce::sendNotificationAsync);
}

void SwitchSlider::slideUp()
{
    if (doubleClickSeen)
        return;

    dragging = false;
    resetDone = false;
    pressed = false;
    wheelGestureOpen = false;
    onGestureEnd();
}

void SwitchSlider::slideWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto time = e.eventTime.toMilliseconds();

    if (time == lastWheelTime || e.mods.isAnyMouseButtonDown())
        return;

    lastWheelTime = time;

    const auto v = (float) getValue();
    const auto change = getWheelChange (v, wheel, e.mods);

    if (change == 0.0f)
        return;

    onGestureBegin();
    wheelGestureOpen = true;

    const auto newValue = v + (change > 0.0f ? 1.0f : -1.0f) * juce::jmax (std::abs (change), 0.01f);
    setValue (snapValue (newValue, notDragging), juce::sendNotificationAsync);
}

//==============================================================================
LikeSwitchSlider::LikeSwitchSlider (SwitchSlider_LAF* lookToOwn)
    : SwitchSlider (lookToOwn)
{
    fineDragFactor = 0.25f;
    fineWheelFactor = 0.25f;
}

LikeSwitchSlider::~LikeSwitchSlider() = default;

void LikeSwitchSlider::mouseEnter (const juce::MouseEvent&) { slideEnter(); }
void LikeSwitchSlider::mouseExit (const juce::MouseEvent&) { slideExit(); }
void LikeSwitchSlider::mouseDown (const juce::MouseEvent& e) { slideDown (e); }
void LikeSwitchSlider::mouseDrag (const juce::MouseEvent& e) { slideDrag (e, dragSensitivity); }
void LikeSwitchSlider::mouseUp (const juce::MouseEvent&) { slideUp(); }

void LikeSwitchSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    slideWheel (e, wheel);
}

void LikeSwitchSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    MySlider::modifierKeysChanged (modifiers);
}
