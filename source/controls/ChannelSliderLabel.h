#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

#include "controls/SliderLabels.h"

/** Look of a channel side label: a rounded box with upward-running text, kept as a light and a
    grey image at twice the label's size and cross-faded by level. Renders anew only when redraw
    is raised. Message thread, except level, which the owning switch may write from its value
    callback.
*/
class ChannelSliderLabel_LAF : public juce::LookAndFeel_V4
{
public:
    ChannelSliderLabel_LAF();

    /** Renders the images when redraw is set, then draws the grey box and the light box over it
        at opacity level. Message thread. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    juce::Image lightImage;
    juce::Image greyImage;

    /** The images must be rendered before the next drawing. */
    std::atomic<bool> redraw { true };

    /** Which corners of the box are rounded. */
    bool roundTopLeft = false;
    bool roundTopRight = false;
    bool roundBottomRight = false;
    bool roundBottomLeft = false;

    /** GUI scale of the last rendering. */
    float scale = 1.0f;

    /** Scale the owning editor gave the label at its last layout; 0 until the first layout, when
        the process's GUI scale stands in. */
    float layoutScale = 0.0f;

    /** Font of the text at the last rendering, in image pixels. */
    juce::Font font;

    /** Corner radii (top-left, top-right, bottom-right, bottom-left) of the last rendering, in image pixels. */
    std::array<float, 4> radii { 2.0f, 2.0f, 2.0f, 2.0f };

    /** How light the label is: 0 grey, 1 light. */
    std::atomic<float> level { 1.0f };

    /** False draws the label at half opacity (the plug-in is off). */
    bool enabled = true;

private:
    void renderImages (const juce::Label&);

    JUCE_DECLARE_NON_COPYABLE (ChannelSliderLabel_LAF)
};

/** The label at one end of the channel-balance switch: it names its channel and lights up with
    the balance; a click sets the balance to its end. Message thread only. */
class ChannelSliderLabel : public SliderValueLabel
{
public:
    ChannelSliderLabel();
    ~ChannelSliderLabel() override;

    /** Places the label and asks for new images at scale: side 0 rounds the left corners, side 1
        the right ones, any other side keeps the corners. */
    void setBoundsScaled (int x, int y, int width, int height, int side, const float& scale);

    ChannelSliderLabel_LAF look;

private:
    JUCE_DECLARE_NON_COPYABLE (ChannelSliderLabel)
};
