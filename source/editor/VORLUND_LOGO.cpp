/*
 * Turns the mark's letters into vector outlines, fits them into design units and caches them as
 * two images that paint() draws. The text is laid out again only when paint() finds dirty set,
 * which it is from the start, so other repaints cost one image draw.
 */
#include "editor/VORLUND_LOGO.h"

#include "controls/GuiScale.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    const juce::Colour markColour { 0xffffe700 };

    juce::Path outlineOf (const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        // The height of 100 is only a working size, since rowsFilling scales the finished rows to
        // their area.
        glyphs.addLineOfText (futuraBoldFont().withHeight (100.0f), text, 0.0f, 0.0f);

        juce::Path outline;
        glyphs.createPath (outline);
        return outline;
    }

    /** The rows of text centred under each other, scaled together to fill area with their
        proportions kept. */
    juce::Path rowsFilling (const juce::StringArray& rows, juce::Rectangle<float> area)
    {
        juce::Path mark;
        float top = 0.0f;

        for (const auto& row : rows)
        {
            auto outline = outlineOf (row);
            const auto bounds = outline.getBounds();
            outline.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), top - bounds.getY()));
            mark.addPath (outline);
            // The next row starts 1.3 row heights further down: rows 70 high begin at 0 and 91,
            // leaving a gap of 21.
            top += bounds.getHeight() * 1.3f;
        }

        mark.applyTransform (mark.getTransformToScaleToFit (area, true));
        return mark;
    }

    juce::Image renderedMark (const juce::Path& mark, float designWidth, float designHeight, float a)
    {
        const int w = (int) std::nearbyint (designWidth * a);
        const int h = (int) std::nearbyint (designHeight * a);

        // The null image returned for an empty size fails paint()'s isValid test, so nothing is
        // drawn.
        if (w <= 0 || h <= 0)
            return {};

        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.setColour (markColour);
        g.fillPath (mark, juce::AffineTransform::scale (a));
        return image;
    }
}

VORLUND_LOGO::VORLUND_LOGO() = default;

juce::Path VORLUND_LOGO::wideMark()
{
    return rowsFilling ({ "VORLUND" }, { 2.0f, 5.0f, wideWidth - 4.0f, wideHeight - 10.0f });
}

juce::Path VORLUND_LOGO::squareMark()
{
    return rowsFilling ({ "VOR", "LUND" }, { 5.0f, 7.0f, squareSide - 10.0f, squareSide - 14.0f });
}

void VORLUND_LOGO::renderImages()
{
    // At GUI scale 1.25, a is 2.5 and the wide image measures 218 x 62 pixels, from 217.5 x 62.5.
    const float a = 2.0f * getGuiScale().scale;
    wideImage = renderedMark (wideMark(), wideWidth, wideHeight, a);
    squareImage = renderedMark (squareMark(), squareSide, squareSide, a);
}

void VORLUND_LOGO::paint (juce::Graphics& g)
{
    // The flag is cleared before rendering, so raising it again meanwhile leads to another render
    // at the next paint.
    if (dirty.exchange (false))
        renderImages();

    const juce::Image* image = placementMode == 0   ? &squareImage
                               : placementMode == 1 ? &wideImage
                                                    : nullptr;

    if (image == nullptr || ! image->isValid() || g.getClipBounds().isEmpty())
        return;

    g.drawImageTransformed (*image, juce::AffineTransform::scale (0.5f));
}
