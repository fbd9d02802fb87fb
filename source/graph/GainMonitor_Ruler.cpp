#include "graph/GainMonitor_Ruler.h"

#include "controls/GuiScale.h"

#include <cmath>

GainMonitor_Ruler::GainMonitor_Ruler (const std::atomic<float>* r, const std::atomic<float>* step,
                                      const std::atomic<int>& count)
    : range (r), gridStep (step), channelCount (count.load()), processorChannelCount (count)
{
}

void GainMonitor_Ruler::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    const float s = getGuiScale().scale;

    scale = s;
    usableHeight = height - s;
    setBounds ((int) x, (int) y, (int) width, (int) (height - s));

    tickThickness = 0.5f * s;
    zeroReference = 300.0f * s;

    // The count is read here, not kept from construction: the editor sets it after building the
    // meters, and a bus change alters it later.
    channelCount = processorChannelCount.load();

    const juce::Colour tick (0xbf504f4e);
    const auto faded = tick.withAlpha ((juce::uint8) 0);

    gradient = juce::ColourGradient (faded, 0.0f, 0.0f, faded, (float) getWidth(), 0.0f, false);

    if (channelCount == 2)
    {
        gradient.addColour (0.25, tick);
        gradient.addColour (0.5, faded);
        gradient.addColour (0.75, tick);
    }
    else
    {
        gradient.addColour (0.5, tick);
    }
}

void GainMonitor_Ruler::paint (juce::Graphics& g)
{
    const float r = range->load (std::memory_order_relaxed);
    const float step = gridStep->load (std::memory_order_relaxed);

    // The grid step is 0 until the editor sets it: without a positive step there is no grid to
    // draw. The count bounds the loop where d -= step no longer moves d (a tiny step).
    if (! (step > 0.0f) || ! std::isfinite (step) || ! std::isfinite (r))
        return;

    constexpr int maxTicks = 1000;

    // All ticks in one path: one fill with the gradient instead of one per tick.
    ticks.clear();
    float d = 0.0f;

    for (int k = 0; d >= r && k < maxTicks; ++k, d -= step)
    {
        const float y = zeroReference - (r - d) / r * usableHeight;
        ticks.addLineSegment ({ 0.0f, y, (float) getWidth(), y }, tickThickness);
    }

    g.setGradientFill (gradient);
    g.fillPath (ticks);
}
