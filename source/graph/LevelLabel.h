#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The look of the meters' readouts: an opaque panel with the text fitted into one line. */
class LevelLabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Message thread. */
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};

//==============================================================================
/** A peak readout above the meters: the highest level (or deepest gain reduction) in dB since it
    was last clicked. The meter models raise heldValue; the meters then ask the readout to show it.
    Message thread, except heldValue and clipped, which are atomic. */
class LevelLabel : public juce::Label
{
public:
    /** resetValue: the dB value a click resets to (-100 for levels, 0 for gain reduction). */
    explicit LevelLabel (const float& resetValue);
    ~LevelLabel() override;

    /** Shows heldValue as a level; the first value above 0 dB turns the text accent until clicked. */
    void showLevel();

    /** Shows heldValue as a gain reduction. */
    void showGainReduction();

    /** Any click: back to the reset value, text and colour. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** The dB value shown. */
    std::atomic<float> heldValue;
    /** The readout has shown a level above 0 dB since the last click. */
    std::atomic<bool> clipped { false };
    const float resetValue;
    /** Colour of a reset text: light while the plug-in is on, grey while off (set by the editor). */
    bool pluginOn = true;

private:
    LevelLabelLookAndFeel look;
};
