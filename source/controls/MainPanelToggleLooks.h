#pragma once

#include "QorTooggleButton_LAF.h"

/*  The looks of the main panel's toggles: a glossy rounded box, light in onImage and grey in
    offImage, with a dark icon on it. Message thread only.
*/

/** A looping arrow (feedback detection). */
class FeedbackButton_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** An arrow entering an open box (side-chain key, input target, the meters' source). */
class SideChainButton_LAF : public QorTooggleButton_LAF
{
public:
    SideChainButton_LAF();

    void renderStateImages (juce::ToggleButton& button) override;
};

/** Two chain links. */
class ChannelLinkButton_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** A power symbol on a box at a fixed place in the image, (8s, 8s, 56s, 56s), whatever the
    button's size. */
class BYPASS_Button_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** A loudspeaker with two sound waves. */
class AuditionButton_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** A wedge drawn straight at the button's size, without images, dimming or pressed opacity:
    narrowing to the right while off, to the left while on; yellow while the mouse is over it. */
class ShowGraphButton_LAF : public QorTooggleButton_LAF
{
public:
    /** Message thread (the button's paint). */
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The wedge's colour: 0xbfffe700 while down, 0xffffe700 while highlighted, else 0xff404040. */
    static juce::Colour wedgeColour (bool isHighlighted, bool isDown) noexcept;
};

/** Paints nothing: the look of the invisible buttons that stand in for a switch. */
class FILTER_Button_LAF : public QorTooggleButton_LAF
{
public:
    /** Message thread (the button's paint). */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override {}
};
