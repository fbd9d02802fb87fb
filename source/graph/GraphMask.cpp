/*
 * Four linear gradients in the panel colour are laid out when the size changes, then painted over
 * one another.
 */
#include "graph/GraphMask.h"

#include "controls/GuiScale.h"
#include "processor/Constants.h"

GraphMask::GraphMask()
{
    resized();
}

void GraphMask::resized()
{
    const float s = getGuiScale().scale;
    const float b = 46.0f * s;
    const float W = (float) getWidth(), H = (float) getHeight();
    // The same colour at zero alpha, so the fade changes opacity without shifting the tint.
    const auto opaque = darkColour, clear = darkColour.withAlpha ((juce::uint8) 0);

    left = juce::ColourGradient (opaque, b, b, clear, b + 25.0f * s, b, false);
    top = juce::ColourGradient (opaque, b, b, clear, b, b + 10.0f * s, false);
    right = juce::ColourGradient (opaque, W - b, b, clear, W - b - 25.0f * s, b, false);
    bottom = juce::ColourGradient (opaque, b, H - b, clear, b, H - b - 25.0f * s, false);
}

void GraphMask::paint (juce::Graphics& g)
{
    // Past its two points a gradient keeps the end colour, so each fill can cover the whole
    // component.
    for (auto* gradient : { &left, &top, &right, &bottom })
    {
        g.setGradientFill (*gradient);
        g.fillAll();
    }
}
