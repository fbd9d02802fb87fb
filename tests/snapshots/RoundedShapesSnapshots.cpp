/*
 * Draws filled rectangles with separate corner radii, and RoundedCornersPath shapes both filled
 * and outlined, in cells of one size. makeCells builds the cells through two local helpers, rect
 * and path. Their draw functions work from copies, because the locals of makeCells are gone when
 * the sheet is painted.
 */
#include "SnapshotRegistry.h"

#include "controls/RoundedShapes.h"
#include "processor/Constants.h"

namespace
{
    std::vector<SnapshotCell> makeCells (float s)
    {
        const auto w = juce::roundToInt (90.0f * s), h = juce::roundToInt (50.0f * s);
        // Leaves 6s free on each side: 6 + 78 + 6 = 90 across and 6 + 38 + 6 = 50 down.
        const juce::Rectangle<float> area (6.0f * s, 6.0f * s, 78.0f * s, 38.0f * s);
        std::vector<SnapshotCell> cells;

        const auto rect = [&] (juce::String caption, juce::Colour colour, float tl, float tr, float br, float bl, bool gloss)
        {
            cells.push_back ({ caption, w, h, [=] (juce::Graphics& g)
                               {
                                   g.setColour (colour);
                                   drawRoundedCornersRect (g, area, tl, tr, br, bl, gloss);
                               } });
        };

        rect ("rect, radius 6s", accentColour, 6 * s, 6 * s, 6 * s, 6 * s, false);
        rect ("rect, radius 6s, gloss + rim", accentColour, 6 * s, 6 * s, 6 * s, 6 * s, true);
        rect ("rect, left corners 12s", greyColour, 12 * s, 0, 0, 12 * s, true);
        rect ("rect, radii 0", lightColour, 0, 0, 0, 0, true);
        // These radii are not scaled. Even at scale 2 the area is 156 by 76, so two radii of 100
        // exceed both sides in every row.
        rect ("rect, radii 100 (overlap)", greyColour, 100, 100, 100, 100, true);

        const auto path = [&] (juce::String caption, bool filled, float thickness, bool gradient, bool rim)
        {
            RoundedCornersPath shape;
            shape.filled = filled ? 1 : 0;
            shape.corners = { thickness, 8 * s, 8 * s, 8 * s, 8 * s };
            shape.area = area;
            // The path is built once filled, corners and area are set, and before the draw
            // function copies the shape.
            shape.rebuildPath();

            cells.push_back ({ caption, w, h, [=] (juce::Graphics& g)
                               {
                                   // The area in blue: an outline's outer edge must lie on it.
                                   g.setColour (juce::Colour (0xff42a2c8));
                                   // drawRect keeps its line inside the rectangle given, so the 1
                                   // px line lies just outside area: at scale 1 it spans 5 to 85
                                   // around 6 to 84.
                                   g.drawRect (area.expanded (1.0f), 1.0f);
                                   g.setColour (lightColour);
                                   shape.draw (g, gradient, rim);
                               } });
        };

        path ("path, filled", true, 1.0f, false, false);
        path ("path, filled, gradient + rim", true, 1.0f, true, true);
        path ("path, outline 3s", false, 3.0f * s, false, false);
        path ("path, outline 3s, gradient + rim", false, 3.0f * s, true, true);
        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "RoundedShapes", makeCells } };
}
