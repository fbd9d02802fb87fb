/*
 * Renders drop and inner shadows of a rounded rectangle or a circle on a grey ground. One helper
 * in makeCells turns unscaled numbers into a path and a PathShadow, and its draw function holds
 * copies of both. The order of painting depends on the kind of shadow.
 */
#include "SnapshotRegistry.h"

#include "controls/PathShadow.h"
#include "processor/Constants.h"

namespace
{
    std::vector<SnapshotCell> makeCells (float s)
    {
        const auto w = juce::roundToInt (90.0f * s), h = juce::roundToInt (70.0f * s);
        std::vector<SnapshotCell> cells;

        const auto shadow = [&] (juce::String caption, bool inner, bool round, int offset, int radius, int spread)
        {
            // Both shapes stay at least 15s from the cell's edges, while the largest offset plus
            // radius, or radius plus spread, is 10s. renderSheet clips whatever goes beyond the
            // cell.
            juce::Path path;
            if (round)
                path.addEllipse (25.0f * s, 15.0f * s, 40.0f * s, 40.0f * s);
            else
                path.addRoundedRectangle (20.0f * s, 15.0f * s, 50.0f * s, 40.0f * s, 6.0f * s);

            // Lengths are rounded to whole pixels after scaling: a spread of 3 at scale 0.5 is 1.5
            // and becomes 2.
            const PathShadow look { juce::Colours::black.withAlpha (0.8f), juce::roundToInt ((float) offset * s),
                                    juce::roundToInt ((float) offset * s), juce::roundToInt ((float) radius * s),
                                    juce::roundToInt ((float) spread * s) };

            cells.push_back ({ caption, w, h, [=] (juce::Graphics& g)
                               {
                                   g.fillAll (greyColour);
                                   if (inner)
                                   {
                                       // An inner shadow falls on the shape itself, so the fill
                                       // comes first; painted afterwards, it would cover the
                                       // shadow.
                                       g.setColour (lightColour);
                                       g.fillPath (path);
                                       look.drawInner (g, path);
                                   }
                                   else
                                   {
                                       // Here the shape goes on top and hides the part of the
                                       // shadow beneath it.
                                       look.drawOuter (g, path);
                                       g.setColour (lightColour);
                                       g.fillPath (path);
                                   }
                               } });
        };

        shadow ("drop, radius 0", false, false, 4, 0, 0);
        shadow ("drop, offset 4s, radius 6s", false, false, 4, 6, 0);
        shadow ("drop, halo, radius 8s, spread 2s", false, true, 0, 8, 2);
        shadow ("inner, radius 0, offset 4s", true, false, 4, 0, 0);
        shadow ("inner, offset 4s, radius 6s", true, false, 4, 6, 0);
        shadow ("inner, band, radius 6s", true, true, 0, 6, 0);
        shadow ("inner, spread 3s, radius 4s", true, true, 0, 4, 3);
        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "Shadows", makeCells } };
}
