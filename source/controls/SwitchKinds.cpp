#include "controls/SwitchKinds.h"

#include "controls/GuiScale.h"
#include "controls/SegmentSwitchLooks.h"
#include "controls/SwitchChannelSlider_LAF.h"
#include "controls/ToggleButtons.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    // Filter-type areas and positions: left 1 is high-pass (0), middle 3 band-pass (1),
    // right 2 low-pass (2).
    int positionOfArea (int area)
    {
        return area == 1 ? 0 : (area == 3 ? 1 : 2);
    }

    int areaOfPosition (int position)
    {
        return position == 0 ? 1 : (position == 1 ? 3 : 2);
    }
}

//==============================================================================
SwitchFollower::SwitchFollower (SwitchSlider_LAF* lookToOwn) : SwitchSlider (lookToOwn) {}

void SwitchFollower::setSwitchBounds (const float& x, const float& y, const float& width, const float& height)
{
    placeSwitch (x, y, std::ceil (width), std::ceil (width), height, true);
}

//==============================================================================
SwitchFilterType::SwitchFilterType (FILTER_Button* companionButton)
    : SwitchSlider (new SwitchFilterType_LAF()),
      companion (companionButton)
{
    onValueChange = [this]
    { moveCompanion (getValue()); };
}

// The companion may already be gone: nothing here may reach it.
SwitchFilterType::~SwitchFilterType()
{
    onValueChange = nullptr;
}

void SwitchFilterType::mouseEnter (const juce::MouseEvent& e)
{
    SwitchSlider::mouseEnter (e);
    placeCompanionForHover();
}

void SwitchFilterType::mouseMove (const juce::MouseEvent& e)
{
    if (followHover (e.getPosition()))
        placeCompanionForHover();
}

void SwitchFilterType::mouseDown (const juce::MouseEvent& e)
{
    companionPressed = false;

    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
        return;

    SwitchSlider::mouseDown (e);

    if (companion != nullptr && SwitchSlider_LAF::isPointerWithin (*companion))
    {
        companionPressed = true;
        // Through Component: the button's handlers are protected in the framework's class.
        static_cast<juce::Component&> (*companion).mouseDown (e);
    }
}

void SwitchFilterType::mouseUp (const juce::MouseEvent& e)
{
    // Only a press the companion received gets its release. Released elsewhere, the press is
    // cancelled: the button goes up without a click and its gesture closes, so no later release
    // can toggle it.
    if (companionPressed && companion != nullptr)
    {
        companionPressed = false;

        if (! SwitchSlider_LAF::isPointerWithin (*companion))
            companion->setState (juce::Button::buttonNormal);

        static_cast<juce::Component&> (*companion).mouseUp (e);
    }

    const auto position = e.getPosition();

    if (getLocalBounds().contains (position))
    {
        const auto v = juce::roundToInt (getValue());

        if (v >= 0 && v <= 2)
        {
            const auto ownArea = areaOfPosition (v);
            const auto area = areaAt (position);

            if (area != 0 && area != ownArea)
            {
                if (area == pressedArea)
                    changeTo (positionOfArea (area));
                else
                    setHoverArea (area);
            }
            else
            {
                setHoverArea (ownArea);
            }
        }
    }

    pressedArea = 0;
}

void SwitchFilterType::setSwitchBounds (const float& x, const float& y, const float& width, const float& height)
{
    const auto gap = getGuiScale().gap;
    segmentPitch = width / 3.0f - gap;
    placeSwitch (x, y, width, width - gap, height, true);
}

void SwitchFilterType::moveCompanion (double position)
{
    if (companion == nullptr)
        return;

    companion->setBounds ((int) (segmentPitch * (float) position + (float) getX()), getY(),
                          look->partShape.hitArea.getWidth(), look->partShape.hitArea.getHeight());
}

void SwitchFilterType::placeCompanionForHover()
{
    if (companion == nullptr)
        return;

    if (companion->getToggleState())
        moveCompanion (getValue());
    else
        moveCompanion (positionOfArea (look->hoverArea));
}

//==============================================================================
SwitchChannelSlider::SwitchChannelSlider (const std::atomic<float>* channelMode)
    : SwitchSlider (new SwitchChannelSlider_LAF (channelMode))
{
    for (auto* label : { &leftLabel, &rightLabel })
    {
        label->owner = this;
        label->clickToSet = true;
    }

    leftLabel.clickValue = -96.0;
    rightLabel.clickValue = 96.0;

    fineDragFactor = 0.05f;
    fineWheelFactor = 0.25f;
}

SwitchChannelSlider::~SwitchChannelSlider() = default;

void SwitchChannelSlider::mouseEnter (const juce::MouseEvent&) { slideEnter(); }
void SwitchChannelSlider::mouseExit (const juce::MouseEvent&) { slideExit(); }
void SwitchChannelSlider::mouseDown (const juce::MouseEvent& e) { slideDown (e); }
void SwitchChannelSlider::mouseDrag (const juce::MouseEvent& e) { slideDrag (e, 0.25f); }
void SwitchChannelSlider::mouseUp (const juce::MouseEvent&) { slideUp(); }

void SwitchChannelSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    slideWheel (e, wheel);
}

void SwitchChannelSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    MySlider::modifierKeysChanged (modifiers);
}

void SwitchChannelSlider::valueChanged()
{
    const auto v = (float) getValue();
    const auto faded = juce::jmin (1.0f, std::abs (1.0f - std::abs (v) / 96.0f));

    leftLabel.look.level = v < 0.0f ? 1.0f : faded;
    rightLabel.look.level = v < 0.0f ? faded : 1.0f;
    leftLabel.repaint();
    rightLabel.repaint();

    SwitchSlider::valueChanged();
}

void SwitchChannelSlider::setSwitchBounds (const float& x, const float& y, const float& width, const float& height)
{
    placeSwitch (x, y, width, width, height, false);
}

//==============================================================================
SwitchHold::SwitchHold (SwitchSlider_LAF* lookToOwn) : LikeSwitchSlider (lookToOwn) {}

void SwitchHold::setSwitchBounds (const float& x, const float& y, const float& width, const float& height)
{
    placeSwitch (x, y, std::ceil (width), std::ceil (width), height, true);
}

//==============================================================================
SwitchLookAH::SwitchLookAH (SwitchSlider_LAF* lookToOwn) : LikeSwitchSlider (lookToOwn) {}

void SwitchLookAH::mouseDown (const juce::MouseEvent& e)
{
    LikeSwitchSlider::mouseDown (e);
    repaint();
}

void SwitchLookAH::mouseUp (const juce::MouseEvent& e)
{
    LikeSwitchSlider::mouseUp (e);
    repaint();
}

void SwitchLookAH::setSwitchBounds (const float& x, const float& y, const float& width, const float& height)
{
    placeSwitch (x, y, std::ceil (width), std::ceil (width), height, true);
}

//==============================================================================
SwitchMonitorSpeed::SwitchMonitorSpeed (SwitchSlider_LAF* lookToOwn) : LikeSwitchSlider (lookToOwn) {}

void SwitchMonitorSpeed::setSwitchBounds (const float& x, const float& y, const float& width, const float& height)
{
    placeSwitch (x, y, std::ceil (width), std::ceil (width), height, true);

    const auto font = futuraMediumFont().withHeight (10.0f * getGuiScale().scale);
    minLabel.setFont (font);
    maxLabel.setFont (font);
}

//==============================================================================
SwitchZoom::SwitchZoom (SwitchSlider_LAF* lookToOwn) : LikeSwitchSlider (lookToOwn) {}

void SwitchZoom::setSwitchBounds (const float& x, const float& y, const float& width, const float& height)
{
    placeSwitch (x, y, width + 2.0f, width + 2.0f - getGuiScale().gap, height, true);
}
