/*
 * Paints the graph's grid and its dB numbers from the levels that forEachLevel visits. Each level
 * comes with its distance d from the floor, which runs rightwards on the horizontal axis and
 * upwards on the vertical one, so lines and numbers stay aligned as long as both layers get the
 * same geometry.
 */
#include "graph/GraphGrid.h"

#include "graph/GraphScale.h"
#include "processor/Constants.h"

#include <cmath>

GraphGridLayer::GraphGridLayer (const std::atomic<float>& zoomFloor, const std::atomic<float>& gridStep)
    : zoom (&zoomFloor), step (&gridStep)
{
}

bool GraphGridLayer::hitTest (int, int)
{
    return false;
}

//==============================================================================
void GraphWindow::paint (juce::Graphics& g)
{
    if (! shown)
        return;

    g.setColour (lightColour.withAlpha (GraphScale::alphaByte (0.35f * fade.load())));
    const float m = margin, E = farEdge;

    forEachLine ([&] (float d)
                 {
        // With margin 20 and far edge 320, d = 100 gives a vertical line at x 120 and a horizontal
        // one at y 220.
        g.drawLine (m + d, m, m + d, E, lineWidth);
        g.drawLine (m, E - d, E, E - d, lineWidth); });
}

//==============================================================================
void GraphTextRuller::forEachNumber (const std::function<void (const juce::String&, juce::Rectangle<float>, bool)>& visit) const
{
    const float m = margin, E = farEdge, L = side;
    const auto numberText = [] (float dB)
    { return juce::String (juce::roundToInt (dB)); };

    if (shown)
    {
        forEachLevel ([&] (float dB, float d)
                      {
            // Half a margin back, so the margin-wide text box is centred on the line: d = 100
            // gives 110, centre 120.
            const float p = d + m / 2.0f;

            if (p > m / 2.0f - 2.0f * scale && p < E)
                visit (numberText (dB), { (float) (int) p, 0.0f, m, m }, true); });
    }

    // Follows the component's right edge while the panel narrows.
    const float x = (float) (int) ((float) getWidth() - m);

    forEachLevel ([&] (float dB, float d)
                  {
        // Mirrored for the column: d = 100 gives 210, centre 220.
        const float q = std::ceil (m / 2.0f - d + L);

        if (q >= m / 2.0f && q < E - m / 2.0f + 2.0f * scale)
            visit (numberText (dB), { x, (float) (int) q, m, m }, false); });
}

void GraphTextRuller::paint (juce::Graphics& g)
{
    g.setFont (futuraMediumFont().withHeight (10.0f * scale));
    const auto faded = colour.withAlpha (GraphScale::alphaByte (fade.load()));

    forEachNumber ([&] (const juce::String& text, juce::Rectangle<float> box, bool topRow)
                   {
        g.setColour (topRow ? faded : colour);
        g.drawText (text, box, juce::Justification::centred, true); });
}
