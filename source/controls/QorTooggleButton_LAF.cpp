/*
 * Paints a toggle button from two cached images. A paint enters at drawToggleButton and goes on to
 * drawCachedImage, which calls renderStateImages only if needsRedraw was raised. Rendering starts
 * with beginStateImages, which makes the images and radii the later steps draw with. Opacity is
 * applied when an image is drawn, so a change of active or of the down state needs no new
 * rendering.
 */
#include "QorTooggleButton_LAF.h"

#include "processor/Constants.h"

void QorTooggleButton_LAF::setScale (float, float, const float& referenceScale)
{
    scale = referenceScale;
    needsRedraw.exchange (true);
}

float QorTooggleButton_LAF::imageOpacity (bool isDown, bool isActive) noexcept
{
    // The factors multiply: a button held down while inactive is drawn at 0.425.
    return (isDown ? 0.85f : 1.0f) * (isActive ? 1.0f : 0.5f);
}

bool QorTooggleButton_LAF::beginStateImages (const juce::ToggleButton& button)
{
    const auto width = 2 * button.getWidth();
    const auto height = 2 * button.getHeight();

    if (width <= 0 || height <= 0)
    {
        // A juce::Image cannot be made without area; render once the button has one.
        onImage = {};
        offImage = {};
        imageBounds = {};
        // drawCachedImage lowered the flag just before this call, so it is raised again here;
        // otherwise the button would stay blank after it gets a size.
        needsRedraw.exchange (true);
        return false;
    }

    onImage = juce::Image (juce::Image::ARGB, width, height, true);
    offImage = juce::Image (juce::Image::ARGB, width, height, true);
    imageBounds = { 0.0f, 0.0f, (float) width, (float) height };

    const auto radius = [this] (bool rounded)
    { return rounded ? 4.0f * scale : 0.0f; };
    corners.cornerTopLeft = radius (roundTopLeft);
    corners.cornerTopRight = radius (roundTopRight);
    corners.cornerBottomRight = radius (roundBottomRight);
    corners.cornerBottomLeft = radius (roundBottomLeft);
    return true;
}

// Calls draw twice, once for each image, so draw must not use up or change what it works from.
void QorTooggleButton_LAF::drawIntoStateImages (const std::function<void (juce::Graphics&)>& draw)
{
    {
        juce::Graphics g (onImage);
        g.setColour (lightColour);
        draw (g);
    }
    juce::Graphics g (offImage);
    g.setColour (greyColour);
    draw (g);
}

void QorTooggleButton_LAF::drawBoxesWithIcon (juce::Rectangle<float> boxArea,
                                              const std::function<void (juce::Graphics&)>& drawIcon)
{
    drawIntoStateImages ([&] (juce::Graphics& g)
                         {
        drawRoundedCornersRect (g, boxArea, corners.cornerTopLeft, corners.cornerTopRight,
                                corners.cornerBottomRight, corners.cornerBottomLeft, true);
        g.setColour (darkColour);
        drawIcon (g); });
}

void QorTooggleButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    // The images have twice the button's size, so 24 here shows as 12 at scale 1.
    const auto font = futuraMediumFont().withHeight (24.0f * scale);
    const auto text = button.getButtonText();

    drawBoxesWithIcon (imageBounds, [&] (juce::Graphics& g)
                       {
        g.setFont (font);
        g.drawText (text, imageBounds, juce::Justification::centred, true); });
}

void QorTooggleButton_LAF::drawCachedImage (juce::Graphics& g, juce::ToggleButton& button, bool showOn, bool isDown)
{
    // The flag is lowered before the rendering, not after it, so that a request raised during the
    // rendering survives to the next paint.
    if (needsRedraw.exchange (false))
        renderStateImages (button);

    const auto& image = showOn ? onImage : offImage;

    // The image is invalid here after a rendering for a button without area.
    if (! image.isValid() || g.getClipBounds().isEmpty())
        return;

    g.setOpacity (imageOpacity (isDown, active.load()));
    g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f));
}

void QorTooggleButton_LAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool, bool shouldDrawButtonAsDown)
{
    const auto showOn = ! button.isToggleable() || button.getToggleState();
    drawCachedImage (g, button, showOn, shouldDrawButtonAsDown);
}
