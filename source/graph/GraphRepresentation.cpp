#include "graph/GraphRepresentation.h"

#include "engine/TransferCurve.h"
#include "graph/GraphScale.h"

#include <cmath>

GraphRepresentation::GraphRepresentation (TransferCurve& c, const std::atomic<float>& zoomFloor)
    : curve (&c), zoom (&zoomFloor)
{
}

void GraphRepresentation::paint (juce::Graphics& g)
{
    g.setColour (colour);

    if (dirty.exchange (false))
        rebuildCurvePath();

    g.strokePath (path, stroke);
}

void GraphRepresentation::rebuildCurvePath()
{
    const float L = side;
    path.clear();
    path.startNewSubPath (0.0f, L);

    const float z = zoom->load();

    if (! GraphScale::isUsableZoomFloor (z))
        return;

    curve->applyPendingSettings();

    // The sweep runs in equal dB steps from the floor to 0 dB. Near z = 0 the increment vanishes
    // or is lost in b's rounding: the point count bounds the loop, not b alone.
    const float b0 = std::max (0.0f, (1.0f - z / -96.0f) * 400.0f);
    const float increment = (400.0f - b0) / 400.0f;

    if (! (increment > 0.0f))
        return;

    float b = b0;

    for (int point = 0; point < maxCurvePoints && b <= 400.0f; ++point, b += increment)
    {
        const float f = std::pow (10.0f, (1.0f - b / 400.0f) * -96.0f / 20.0f);
        float c = (z - 20.0f * std::log10 (f)) / z;

        // Off-scale levels go to a sentinel far outside the box, which the bounds clip.
        if (f <= 0.0f || c < 0.0f)
            c = -96.0f;

        const float gain = curve->computeGain (f, 0);
        const float o = gain * f;
        float d = (z - 20.0f * std::log10 (o)) / z;

        if (o <= 0.0f || d < 0.0f)
            d = -96.0f;

        const float x = L * c;
        const float y = L - L * d;

        // A non-finite level or gain never becomes a coordinate.
        if (! std::isfinite (x) || ! std::isfinite (y))
            continue;

        path.lineTo (x, y);
    }
}
