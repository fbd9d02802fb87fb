/*
 * Turns a held peak into text for the meters, with a click to start over. The meter models write
 * heldValue, and the show methods only read it and pick the wording. The over-zero colour latches
 * through clipped, which mouseDown clears together with the value.
 */
#include "graph/LevelLabel.h"

#include "processor/Constants.h"

#include <cmath>

namespace
{
    /** v in the readouts' bands: two decimals, one decimal, whole dB (ties to even), else `beyond`.
        `inBand (limit)` says whether v lies inside the band that ends at limit. */
    template <typename InBand>
    juce::String readoutText (float v, InBand inBand, const char* beyond)
    {
        // Narrowest band first, so -12.34 gives "-12.3"; a NaN fails each test and ends at
        // `beyond`.
        if (inBand (10.0f))
            return juce::String (v, 2);
        if (inBand (100.0f))
            return juce::String (v, 1);
        if (inBand (180.0f))
            return juce::String ((int) std::nearbyint (v));
        return beyond;
    }
}

void LevelLabelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The label declares itself opaque, so this fill must cover all of it.
    g.fillAll (darkColour);
    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (label.getFont());
    g.drawFittedText (label.getText(), label.getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
LevelLabel::LevelLabel (const float& reset)
    : heldValue (reset), resetValue (reset)
{
    setLookAndFeel (&look);
    setOpaque (true);
}

LevelLabel::~LevelLabel()
{
    // The look is a member and is destroyed before the Label base, so it is detached first.
    setLookAndFeel (nullptr);
}

void LevelLabel::showLevel()
{
    const float v = heldValue.load();
    setText (readoutText (
                 v, [v] (float limit)
                 { return std::abs (v) < limit; },
                 "INF"),
             juce::dontSendNotification);

    if (v > 0.0f && ! clipped.load())
    {
        clipped.exchange (true);
        setColour (juce::Label::textColourId, accentColour);
    }
}

void LevelLabel::showGainReduction()
{
    const float v = heldValue.load();
    setText (readoutText (
                 v, [v] (float limit)
                 { return v > -limit; },
                 "-inf"),
             juce::dontSendNotification);
}

void LevelLabel::mouseDown (const juce::MouseEvent&)
{
    // The models compare new peaks with this value, so the next level above it, or gain reduction
    // below it, shows again.
    heldValue.exchange (resetValue);
    clipped.exchange (false);
    setColour (juce::Label::textColourId, pluginOn ? lightColour : greyColour);
    // A reset value of -100 reads "-INF", and 0 reads "0.0".
    setText (resetValue < -99.0f ? juce::String ("-INF") : juce::String (resetValue, 1), juce::dontSendNotification);
}
