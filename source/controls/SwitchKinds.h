#pragma once

#include <atomic>

#include "controls/ChannelSliderLabel.h"
#include "controls/SwitchSlider.h"

class FILTER_Button;

/** The envelope-follower switch: straight line (0) or curve (1). Message thread only. */
class SwitchFollower : public SwitchSlider
{
public:
    /** Takes ownership of look. */
    explicit SwitchFollower (SwitchSlider_LAF* look);

    /** Width rounded up to a whole pixel, for the look and the bounds. Message thread. */
    void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) override;
};

/** The side-chain filter-type switch: high-pass (0), band-pass (1), low-pass (2). Together with
    its companion, the invisible filter on/off button that lies over one segment, it also
    switches the filter: while the filter is off the button follows the pointer, so any click
    engages it; while it is on the button stays on the chosen type, so a click there switches
    the filter off and a click on another type changes the type. The switch hands the presses
    and releases that fall on the button to it. Message thread only.
*/
class SwitchFilterType : public SwitchSlider
{
public:
    /** companion: the filter on/off button (not owned, may be null); it must be a sibling of
        the switch, and outlive its use by the switch's handlers. */
    explicit SwitchFilterType (FILTER_Button* companion);
    ~SwitchFilterType() override;

    /** Lights the segment under the pointer and places the companion. Message thread. */
    void mouseEnter (const juce::MouseEvent&) override;

    /** Follows the pointer from segment to segment, the companion with it. Message thread. */
    void mouseMove (const juce::MouseEvent&) override;

    /** Notes the segment of a press without modifiers and hands the press to the companion when
        the pointer is over it. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Completes the companion's press, then changes the type when the release is in the
        pressed segment and that is not the current type's. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Neither a double click nor the wheel does anything here. Message thread. */
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    /** Three segments of width / 3 - gap; the bounds are the width less the gap. Message thread. */
    void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) override;

    /** Distance between the positions of two neighbouring segments. */
    float segmentPitch = 0.0f;

    FILTER_Button* companion = nullptr;

    /** The current press was handed to the companion. */
    bool companionPressed = false;

private:
    /** Puts the companion over the segment of position (0, 1 or 2). */
    void moveCompanion (double position);

    /** The companion goes to the current type while the filter is on, else to the hovered segment. */
    void placeCompanionForHover();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchFilterType)
};

/** The channel-balance switch (-96 to 96), which slides like a LikeSwitchSlider, with a side
    label at each end that lights up with the balance and sets it to its end when clicked.
    Message thread only.
*/
class SwitchChannelSlider : public SwitchSlider
{
public:
    /** channelMode: the processor's channel-mode value, handed to the look (not owned). */
    explicit SwitchChannelSlider (const std::atomic<float>* channelMode);
    ~SwitchChannelSlider() override;

    /** Entering, leaving, pressing, releasing, the wheel and the modifier keys work as on a
        LikeSwitchSlider; there is no hover area. Message thread. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    /** A quarter of the range per component width (0.05 of that with shift). Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Sets the side labels' levels: the side the balance leans to stays full, the other fades
        to 0 at the end of the range. Message thread. */
    void valueChanged() override;

    /** Geometry and bounds as given; the title font is not touched. Message thread. */
    void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) override;

    ChannelSliderLabel leftLabel;
    ChannelSliderLabel rightLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchChannelSlider)
};

/** The hold-time switch. Message thread only. */
class SwitchHold : public LikeSwitchSlider
{
public:
    /** Takes ownership of look. */
    explicit SwitchHold (SwitchSlider_LAF* look);

    /** Width rounded up to a whole pixel, for the look and the bounds. Message thread. */
    void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) override;
};

/** The look-ahead time switch. Its look draws the pressed state from the pressed flag, so every
    press and release repaints it. Message thread only. */
class SwitchLookAH : public LikeSwitchSlider
{
public:
    /** Takes ownership of look. */
    explicit SwitchLookAH (SwitchSlider_LAF* look);

    /** A slide's press, then a repaint (also for a double click). Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** A slide's release, then a repaint (also for a double click). Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Width rounded up to a whole pixel, for the look and the bounds. Message thread. */
    void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) override;
};

/** The level-meter speed switch of the settings panel. Message thread only. */
class SwitchMonitorSpeed : public LikeSwitchSlider
{
public:
    /** Takes ownership of look. */
    explicit SwitchMonitorSpeed (SwitchSlider_LAF* look);

    /** Width rounded up to a whole pixel; the end labels get their font for the scale.
        Message thread. */
    void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) override;
};

/** The graph and meter range switch of the zoom selector. Message thread only. */
class SwitchZoom : public LikeSwitchSlider
{
public:
    /** Takes ownership of look. */
    explicit SwitchZoom (SwitchSlider_LAF* look);

    /** The look is laid out 2 pixels wider than given, the bounds 2 less the gap: the zoom label
        adjoins on the left. Message thread. */
    void setSwitchBounds (const float& x, const float& y, const float& width, const float& height) override;
};
