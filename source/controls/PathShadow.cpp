/*
 * Renders a shadow into a single-channel mask and paints that mask in the shadow's colour. Both
 * draw methods work out the visible area, fill the mask in white, blur it and draw it at the
 * area's position; they differ in what they fill, the moved shape or everything around it. Nothing
 * is kept between calls, so each one that has something to draw makes and blurs a new mask.
 */
#include "PathShadow.h"

#include "StackBlur.h"

namespace
{
    // The blur and the spread reach this far beyond the shape.
    int shadowMargin (const PathShadow& shadow)
    {
        return juce::jmax (0, shadow.radius) + juce::jmax (0, shadow.spread) + 1;
    }

    // Also turns away the empty area left when shape and clip do not meet, so no mask without size
    // is made.
    bool isWorthDrawing (juce::Rectangle<int> area)
    {
        return area.getWidth() > 2 && area.getHeight() > 2;
    }

    // A single-channel mask of area; draw paints on it in white, given the move from the
    // shadow's place to the mask.
    template <typename Draw>
    juce::Image makeMask (juce::Rectangle<int> area, const PathShadow& shadow, Draw&& draw)
    {
        juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        // With area at x = 5 and offsetX = 3, a path point at x = 10 lands at 8 in the mask, and
        // at 13 once the mask is drawn at 5.
        draw (g, juce::AffineTransform::translation ((float) (shadow.offsetX - area.getX()),
                                                     (float) (shadow.offsetY - area.getY())));
        return mask;
    }

    void blurAndPaint (juce::Graphics& g, const PathShadow& shadow, juce::Image& mask, juce::Point<int> at)
    {
        if (shadow.radius > 0)
            stackBlurSingleChannel (mask, (unsigned int) shadow.radius);

        g.setColour (shadow.colour);
        g.drawImageAt (mask, at.x, at.y, true);
    }
}

void PathShadow::drawOuter (juce::Graphics& g, const juce::Path& path) const
{
    const auto m = shadowMargin (*this);
    const auto bounds = path.getBounds().getSmallestIntegerContainer();
    // The clip is grown because pixels just outside it still blur into it.
    const auto area = bounds.translated (offsetX, offsetY).expanded (m).getIntersection (g.getClipBounds().expanded (m));

    if (! isWorthDrawing (area))
        return;

    auto mask = makeMask (area, *this, [&] (juce::Graphics& mg, const juce::AffineTransform& toMask)
                          {
        mg.fillPath (path, toMask);

        // A stroke is centred on the outline: spread 3 gives width 6, of which 3 lie outside the
        // shape.
        if (spread > 0)
            mg.strokePath (path, juce::PathStrokeType (2.0f * (float) spread), toMask); });

    blurAndPaint (g, *this, mask, area.getPosition());
}

void PathShadow::drawInner (juce::Graphics& g, const juce::Path& path) const
{
    const auto m = shadowMargin (*this);
    const auto bounds = path.getBounds().getSmallestIntegerContainer();
    const auto area = bounds.expanded (m).getUnion (bounds.translated (offsetX, offsetY).expanded (m)).getIntersection (g.getClipBounds().expanded (m));

    if (! isWorthDrawing (area))
        return;

    auto mask = makeMask (area, *this, [&] (juce::Graphics& mg, const juce::AffineTransform& toMask)
                          {
        // Everything but the moved shape casts the shadow.
        auto outside = path;
        outside.applyTransform (toMask);
        outside.addRectangle (0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight());
        // Under the even-odd rule the shape inside the rectangle becomes a hole.
        outside.setUsingNonZeroWinding (false);
        mg.fillPath (outside);

        if (spread > 1)
            mg.strokePath (path, juce::PathStrokeType (2.0f * (float) spread), toMask); });

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    blurAndPaint (g, *this, mask, area.getPosition());
}
