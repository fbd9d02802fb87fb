/*
 * Paints switches made of two or three side-by-side segments, each with an icon, from images
 * rendered ahead. A paint first takes the redraw flag and, if it was set, renderImages lays out
 * the segments, builds a box and an icon for each and renders both an on and an off image; the
 * paint then picks one image per segment from the slider's value. The segment count given to
 * setSegmentGeometry and layOutSegmentAreas must agree with the drawing offsets of the same look.
 */
#include "controls/SegmentSwitchLooks.h"

#include "processor/Constants.h"

namespace
{
    /** A segment's box at double size, filled, with its corner radii. */
    RoundedCornersPath makeBox (float pw, float ph, float topLeft, float topRight, float bottomRight, float bottomLeft)
    {
        RoundedCornersPath box;
        SwitchSlider_LAF::layOutShape (box, { 0.0f, 0.0f, 2.0f * pw, 2.0f * ph }, topLeft, topRight, bottomRight, bottomLeft);
        return box;
    }

    /** One segment image of (2pw) x (2ph) pixels: the box in boxColour with gloss and rim, and the
        icon stroked in the dark colour. */
    juce::Image renderSegment (float pw, float ph, const RoundedCornersPath& box, juce::Colour boxColour,
                               const juce::Path& icon, const juce::PathStrokeType& stroke)
    {
        juce::Image image (juce::Image::ARGB, (int) (2.0f * pw), (int) (2.0f * ph), true);
        juce::Graphics g (image);
        g.setColour (boxColour);
        box.draw (g, true, true);
        // Set only now because the gloss and the rim leave their own fill in the context.
        g.setColour (darkColour);
        g.strokePath (icon, stroke);
        return image;
    }

    /** An open path through the points, its corners rounded by radius. */
    juce::Path makeIcon (std::initializer_list<juce::Point<float>> points, float radius)
    {
        juce::Path path;
        auto first = true;

        for (auto p : points)
        {
            if (first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);

            first = false;
        }

        // A radius of 0 leaves the points joined by straight lines.
        return path.createPathWithRoundedCorners (radius);
    }

    // A segment smaller than this would give images of a pixel or none.
    bool isTooSmallToRender (float pw, float ph)
    {
        // At 0.5 the doubled size is a single pixel; a negative size, from a gap wider than the
        // segment, ends here too.
        return pw <= 0.5f || ph <= 0.5f;
    }
}

//==============================================================================
SwitchFilterType_LAF::~SwitchFilterType_LAF() = default;

void SwitchFilterType_LAF::setSwitchGeometry (const float& x, const float& y, const float& width, const float& height)
{
    setSegmentGeometry (x, y, width, height, 3);
}

void SwitchFilterType_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                             juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The flag is cleared before rendering, so a request raised meanwhile is kept for the next
    // paint.
    if (redraw.exchange (false))
        renderImages();

    const auto v = juce::roundToInt (slider.getValue());
    const auto isActive = active.load();
    const auto leftSelected = isActive && v == juce::roundToInt (slider.getMinimum());
    const auto rightSelected = isActive && v == juce::roundToInt (slider.getMaximum());
    // Any value that is at neither end counts as the middle: with a range of 0 to 2, a value of 1
    // lights it. While inactive, all three segments are drawn off.
    const auto middleSelected = isActive && ! leftSelected && ! rightSelected;
    const auto w = (float) slider.getWidth();

    drawSegments (g, slider, { { leftSelected ? onLeft : offLeft, 0.0f, 1 }, { middleSelected ? onMiddle : offMiddle, w / 3.0f, 3 }, { rightSelected ? onRight : offRight, w * 2.0f / 3.0f, 2 } });
}

void SwitchFilterType_LAF::renderImages()
{
    layOutSegmentAreas (3);
    const auto s = renderScale;
    const auto pw = partWidth;
    const auto ph = partHeight;

    if (isTooSmallToRender (pw, ph))
    {
        // Emptied so that images of an earlier, larger size do not stay in use.
        onLeft = onMiddle = onRight = offLeft = offMiddle = offRight = {};
        return;
    }

    // Only the outer corners are round; 4 * s at double size shows as 2 * s.
    const auto leftBox = makeBox (pw, ph, 4.0f * s, 0.0f, 0.0f, 4.0f * s);
    const auto middleBox = makeBox (pw, ph, 0.0f, 0.0f, 0.0f, 0.0f);
    const auto rightBox = makeBox (pw, ph, 0.0f, 4.0f * s, 4.0f * s, 0.0f);

    const auto G = 2.0f * pw;
    const auto F = 2.0f * ph;
    const auto corner = 6.0f * s;
    // y grows downwards, so F - F / 6 is near the bottom. With G = 60 and F = 30 the high-pass
    // line climbs from (15, 25) to (24, 12) and runs level to (45, 12); the low-pass icon is its
    // mirror image.
    const auto highPass = makeIcon ({ { 0.25f * G, F - F / 6.0f }, { G / 2.5f, F / 2.5f }, { 0.75f * G, F / 2.5f } }, corner);
    const auto bandPass = makeIcon ({ { 0.25f * G, F - F / 6.0f }, { G / 2.25f, F / 2.5f }, { G - G / 2.25f, F / 2.5f }, { 0.75f * G, F - F / 6.0f } }, corner);
    const auto lowPass = makeIcon ({ { 0.25f * G, F / 2.5f }, { G - G / 2.5f, F / 2.5f }, { 0.75f * G, F - F / 6.0f } }, corner);
    const juce::PathStrokeType stroke (2.4f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // On and off images share box and icon and differ in the box colour alone, so a selection
    // changes no shape.
    offLeft = renderSegment (pw, ph, leftBox, greyColour, highPass, stroke);
    offMiddle = renderSegment (pw, ph, middleBox, greyColour, bandPass, stroke);
    offRight = renderSegment (pw, ph, rightBox, greyColour, lowPass, stroke);
    onLeft = renderSegment (pw, ph, leftBox, lightColour, highPass, stroke);
    onMiddle = renderSegment (pw, ph, middleBox, lightColour, bandPass, stroke);
    onRight = renderSegment (pw, ph, rightBox, lightColour, lowPass, stroke);
}

//==============================================================================
SwitchFollower_LAF::~SwitchFollower_LAF() = default;

void SwitchFollower_LAF::setSwitchGeometry (const float& x, const float& y, const float& width, const float& height)
{
    setSegmentGeometry (x, y, width, height, 2);
}

void SwitchFollower_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (redraw.exchange (false))
        renderImages();

    // Exactly one segment is lit: the left one at the rounded minimum, the right one at any other
    // value. Unlike the filter switch, active is not consulted here.
    const auto atStart = juce::roundToInt (slider.getValue()) == juce::roundToInt (slider.getMinimum());

    drawSegments (g, slider, { { atStart ? onLeft : offLeft, 0.0f, 1 }, { atStart ? offRight : onRight, (float) slider.getWidth() * 0.5f, 2 } });
}

void SwitchFollower_LAF::renderImages()
{
    layOutSegmentAreas (2);
    const auto s = renderScale;
    const auto pw = partWidth;
    const auto ph = partHeight;

    if (isTooSmallToRender (pw, ph))
    {
        onRight = offRight = onLeft = offLeft = {};
        return;
    }

    const auto leftBox = makeBox (pw, ph, 4.0f * s, 0.0f, 0.0f, 4.0f * s);
    const auto rightBox = makeBox (pw, ph, 0.0f, 4.0f * s, 4.0f * s, 0.0f);

    const auto G = 2.0f * pw;
    const auto F = 2.0f * ph;
    const auto line = makeIcon ({ { 0.25f * G, F - F / 6.0f }, { 0.75f * G, F / 4.0f } }, 0.0f);
    // Both icons share their end points; the middle point lies above the straight line between
    // them, so the rounded path bulges upwards.
    const auto curve = makeIcon ({ { 0.25f * G, F - F / 6.0f }, { G / 2.3f, F / 2.8f }, { 0.75f * G, F / 4.0f } }, 10.0f * s);
    const juce::PathStrokeType stroke (2.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    offRight = renderSegment (pw, ph, rightBox, greyColour, curve, stroke);
    offLeft = renderSegment (pw, ph, leftBox, greyColour, line, stroke);
    onRight = renderSegment (pw, ph, rightBox, lightColour, curve, stroke);
    onLeft = renderSegment (pw, ph, leftBox, lightColour, line, stroke);
}
