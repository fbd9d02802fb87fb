/*
 * Renders the top bar's icons into a pair of cached images, one for each of two states, so that a
 * paint only has to pick and draw one. Each renderer first calls beginStateImages and stops when
 * that returns false; only afterwards are imageBounds and scale read. Most icons are then drawn
 * once through drawIntoStateImages with a callback that sets no colour, while the A/B look fills
 * both images itself. Undo and redo share one arrow outline and differ in the transform applied to
 * it.
 */
#include "TopBarButtonLooks.h"

#include "processor/Constants.h"

#include <cmath>

namespace
{
    // Keeps the text on a single line: the last argument of drawFittedText is the line limit, so a
    // word too wide for its area is squeezed, not wrapped.
    void drawFittedWord (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                         juce::Rectangle<int> area, juce::Justification justification)
    {
        g.setFont (font);
        g.drawFittedText (text, area, justification, 1);
    }
}

//==============================================================================
juce::Path UndoButton_LAF::arrowBody (float width, float height, float s)
{
    const auto q = width / 4.0f;
    const auto a = height / 3.5f;

    juce::Path body;
    // Starts 4s to the right of the arrow's tip at q, so the rounded end of the 2.4s stroke, which
    // reaches 1.2s further, stays behind the tip.
    body.startNewSubPath (q + 4.0f * s, a);
    body.lineTo (width - q, a);
    body.lineTo (width - q, height - a);
    body.lineTo (width / 2.0f, height - a);
    // The radius is half the right side's length, so the two corner curves meet in its middle.
    // With height 70, a is 20, the side is 30 long and the radius 15.
    return body.createPathWithRoundedCorners ((height - 2.0f * a) / 2.0f);
}

void UndoButton_LAF::drawArrow (juce::Graphics& g, const juce::Path& body, const juce::Path& head, float s)
{
    g.strokePath (body, { 2.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    g.fillPath (head);
}

void UndoButton_LAF::renderArrow (juce::ToggleButton& button, const juce::AffineTransform& transform)
{
    if (! beginStateImages (button))
        return;

    const auto width = imageBounds.getWidth();
    const auto height = imageBounds.getHeight();
    const auto q = width / 4.0f;
    const auto a = height / 3.5f;

    auto body = arrowBody (width, height, scale);
    juce::Path head;
    head.addArrow ({ width / 2.0f, a, q, a }, 2.4f * scale, 10.0f * scale, 10.0f * scale);
    // Moves the outlines, not the graphics context, so the stroke width stays 2.4 * scale under
    // any transform.
    body.applyTransform (transform);
    head.applyTransform (transform);

    drawIntoStateImages ([&] (juce::Graphics& g)
                         { drawArrow (g, body, head, scale); });
}

void UndoButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    renderArrow (button, {});
}

void UndoButton_LAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                       bool, bool shouldDrawButtonAsDown)
{
    // The enabled state goes in where a toggle state would; looks derived from this one inherit
    // that.
    drawCachedImage (g, button, button.isEnabled(), shouldDrawButtonAsDown);
}

//==============================================================================
void RedoButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    // A flip about the height and a half turn about the centre mirror the arrow left to right.
    const auto width = 2.0f * (float) button.getWidth();
    const auto height = 2.0f * (float) button.getHeight();
    // Worked for a 100 x 40 image: the flip takes (25, 10) to (25, 30) and the half turn takes
    // that to (75, 10), so x is mirrored and y kept. The centre must be that of the image, hence
    // the doubled button size above.
    renderArrow (button, juce::AffineTransform::verticalFlip (height).rotated (pi, width / 2.0f, height / 2.0f));
}

//==============================================================================
void AB_Button_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto width = imageBounds.getWidth();
    const auto height = imageBounds.getHeight();
    // Two fifths of the width for each letter and the remaining fifth for the slash: a width of
    // 100 gives 40, 20 and 40.
    const auto letterWidth = width / 2.5f;
    const auto slashWidth = (float) (int) (width - 2.0f * letterWidth);

    const auto letterFont = futuraMediumFont().withHeight (height / 1.25f);
    const auto slashFont = futuraMediumFont().withHeight (height / 2.0f);
    const auto aArea = juce::Rectangle<float> (0.0f, 0.0f, letterWidth, height).toNearestInt();
    const auto bArea = juce::Rectangle<float> (width - letterWidth, 0.0f, letterWidth, height).toNearestInt();
    const auto slashArea = juce::Rectangle<float> (width / 2.0f - slashWidth / 2.0f, 0.0f, slashWidth, height).toNearestInt();

    const auto render = [&] (juce::Image& image, juce::Colour aColour, juce::Colour bColour)
    {
        juce::Graphics g (image);
        g.setColour (aColour);
        // "A" is pushed right and "B" left, so both stand close to the slash whatever the spare
        // width.
        drawFittedWord (g, "A", letterFont, aArea, juce::Justification::centredRight);
        g.setColour (bColour);
        drawFittedWord (g, "B", letterFont, bArea, juce::Justification::centredLeft);
        g.setColour (greyColour);
        drawFittedWord (g, "/", slashFont, slashArea, juce::Justification::centred);
    };

    // Done by hand for each image because one picture needs two colours, which swap between the
    // states.
    render (onImage, greyColour, lightColour);
    render (offImage, lightColour, greyColour);
}

//==============================================================================
void CopyButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto font = futuraMediumFont().withHeight (imageBounds.getHeight() / 1.25f);

    drawIntoStateImages ([&] (juce::Graphics& g)
                         { drawFittedWord (g, "Copy", font, imageBounds.toNearestInt(), juce::Justification::centred); });
}

//==============================================================================
void SettingsButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto height = imageBounds.getHeight();
    // Leaves a margin of 12 * scale above and below. Height 84 at scale 1 gives c = 60, an outer
    // radius of about 28.6, an inner one of 20 and a hole of radius 15.
    const auto c = height - 24.0f * scale;

    // A button no higher than its margins has no room for the wheel.
    if (c <= 0.0f)
        return;

    const auto centre = height / 2.0f;
    const auto outerRadius = c / 2.1f;
    const auto innerRadius = c / 3.0f;

    juce::Path star;
    for (int i = 0; i < 8; ++i)
    {
        // Eight teeth 45 degrees apart, clockwise from the top, since y grows downwards; each
        // notch lies half a step (pi / 8) after its tooth.
        const auto angle = (float) i * pi / 4.0f;
        const juce::Point<float> tooth { centre + outerRadius * std::sin (angle), centre - outerRadius * std::cos (angle) };
        const juce::Point<float> notch { centre + innerRadius * std::sin (angle + pi / 8.0f),
                                         centre - innerRadius * std::cos (angle + pi / 8.0f) };
        if (i == 0)
            star.startNewSubPath (tooth);
        else
            star.lineTo (tooth);

        star.lineTo (notch);
    }
    star.closeSubPath();

    auto wheel = star.createPathWithRoundedCorners (c / 6.0f);
    wheel.addEllipse (centre - c / 4.0f, centre - c / 4.0f, c / 2.0f, c / 2.0f);
    // Even-odd filling leaves the ellipse, which lies inside the star, as a hole; non-zero winding
    // could fill it in.
    wheel.setUsingNonZeroWinding (false);

    drawIntoStateImages ([&] (juce::Graphics& g)
                         { g.fillPath (wheel); });
}

//==============================================================================
void HelpButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto font = futuraBoldFont().withHeight (imageBounds.getHeight() / 1.5f);

    drawIntoStateImages ([&] (juce::Graphics& g)
                         { drawFittedWord (g, "?", font, imageBounds.toNearestInt(), juce::Justification::centred); });
}
