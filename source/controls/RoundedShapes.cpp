/*
 * Draws rectangles whose four corners have their own radii, with an optional sheen and inner edge
 * line. Both drawing functions use paths from makeRoundedCornersOutline: drawRoundedCornersRect
 * builds one per call, while RoundedCornersPath keeps its own, so rebuildPath must run after a
 * change of area, filled or corners and before draw. The shape itself is painted first, since the
 * gloss and the rim lie over it and replace the context's colour.
 */
#include "RoundedShapes.h"

#include "GuiScale.h"

namespace
{
    // Starts at the top edge and runs clockwise; a radius of 0 gives a sharp corner.
    juce::Path makeRoundedCornersOutline (juce::Rectangle<float> r, float topLeft, float topRight,
                                          float bottomRight, float bottomLeft)
    {
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const auto pi = juce::MathConstants<float>::pi;

        juce::Path path;
        path.startNewSubPath (x + topLeft, y);
        path.lineTo (x + w - topRight, y);
        // Angles run clockwise from 12 o'clock, and each arc begins where the line before it
        // ended. Radii are not limited here: two on one side must fit its length.
        path.addCentredArc (x + w - topRight, y + topRight, topRight, topRight, 0.0f, 0.0f, pi / 2.0f);
        path.lineTo (x + w, y + h - bottomRight);
        path.addCentredArc (x + w - bottomRight, y + h - bottomRight, bottomRight, bottomRight, 0.0f, pi / 2.0f, pi);
        path.lineTo (x + bottomLeft, y + h);
        path.addCentredArc (x + bottomLeft, y + h - bottomLeft, bottomLeft, bottomLeft, 0.0f, pi, 1.5f * pi);
        path.lineTo (x, y + topLeft);
        path.addCentredArc (x + topLeft, y + topLeft, topLeft, topLeft, 0.0f, 1.5f * pi, 2.0f * pi);
        path.closeSubPath();
        return path;
    }

    juce::PathStrokeType outlineStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }

    // A light-to-dark sheen over the shape, from its top-left to its bottom-right corner.
    void drawGloss (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> bounds)
    {
        g.setGradientFill ({ juce::Colours::white.withAlpha ((juce::uint8) 0x1a), bounds.getTopLeft(),
                             juce::Colours::black.withAlpha ((juce::uint8) 0x33), bounds.getBottomRight(), false });
        g.fillPath (path);
    }

    // A dark line along the inner side of the edge, as wide as 2 pixels of the editor's scale.
    void drawRim (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> bounds)
    {
        const auto c = 2.0f * getGuiScale().scale;
        const auto w = bounds.getWidth();
        const auto h = bounds.getHeight();

        // A shape no wider or higher than the rim would turn inside out (or divide by 0).
        if (w <= c || h <= c)
            return;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
        // Scaling pulls each side in by c / 2 before the stroke is made, so the line covers 0 to c
        // from the edge: for w = 100 and c = 2 the factor is 0.98, each side moves in by 1 and the
        // stroke reaches 1 to either side.
        g.strokePath (path, outlineStroke (c),
                      juce::AffineTransform::scale ((w - c) / w, (h - c) / h, bounds.getCentreX(), bounds.getCentreY()));
    }
}

void drawRoundedCornersRect (juce::Graphics& g, juce::Rectangle<float> r,
                             const float& cornerTopLeft, const float& cornerTopRight,
                             const float& cornerBottomRight, const float& cornerBottomLeft,
                             const bool& withGloss)
{
    const auto path = makeRoundedCornersOutline (r, cornerTopLeft, cornerTopRight, cornerBottomRight, cornerBottomLeft);
    g.fillPath (path);

    if (withGloss)
    {
        drawGloss (g, path, r);
        drawRim (g, path, r);
    }
}

void RoundedCornersPath::rebuildPath()
{
    // A stroke lies half on each side of its path, so an outline 4 thick is inset by 2 and a
    // corner radius of 6 becomes 4, which keeps the outer edge on area. A radius below the inset
    // becomes 0.
    const auto inset = filled != 0 ? 0.0f : corners.thickness / 2.0f;
    const auto corner = [inset] (float radius)
    { return juce::jmax (0.0f, radius - inset); };

    path = makeRoundedCornersOutline (area.reduced (inset), corner (corners.cornerTopLeft), corner (corners.cornerTopRight),
                                      corner (corners.cornerBottomRight), corner (corners.cornerBottomLeft));
}

void RoundedCornersPath::draw (juce::Graphics& g, const bool& withGradient, const bool& withRim) const
{
    if (filled != 0)
        g.fillPath (path);
    else
        g.strokePath (path, outlineStroke (corners.thickness));

    const auto bounds = path.getBounds();

    if (withGradient)
        drawGloss (g, path, bounds);

    if (withRim)
        drawRim (g, path, bounds);
}
