/*
 * Draws a channel label from two prepared images, the light one laid over the grey one at an
 * opacity that follows level. setBoundsScaled stores the scale and corners and raises redraw; the
 * next drawLabel lowers the flag, renders both images and draws them. Later drawings reuse the
 * images, so a changed text or size shows properly only after redraw is raised again.
 */
#include "controls/ChannelSliderLabel.h"

#include "controls/GuiScale.h"
#include "controls/RoundedShapes.h"
#include "processor/Constants.h"

ChannelSliderLabel_LAF::ChannelSliderLabel_LAF()
    : font (futuraMediumFont().withHeight (12.0f))
{
}

void ChannelSliderLabel_LAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // exchange lowers the flag before rendering, so a request raised meanwhile survives to the
    // next drawing.
    if (redraw.exchange (false))
        renderImages (label);

    const auto opacity = enabled ? 1.0f : 0.5f;
    const auto halfSize = juce::AffineTransform::scale (0.5f);

    g.setOpacity (opacity);
    g.drawImageTransformed (greyImage, halfSize);
    g.setOpacity (opacity * level.load());
    g.drawImageTransformed (lightImage, halfSize);
}

void ChannelSliderLabel_LAF::renderImages (const juce::Label& label)
{
    // The scale of the label's own editor, so a second editor of another size does not change it.
    scale = layoutScale > 0.0f ? layoutScale : getGuiScale().scale;

    const auto w = label.getWidth();
    const auto h = label.getHeight();

    // With no area the images are emptied. redraw is already lowered by now, so a later size needs
    // a new request.
    if (w <= 0 || h <= 0)
    {
        lightImage = {};
        greyImage = {};
        return;
    }

    const auto r = 4.0f * scale;
    radii = { roundTopLeft ? r : 0.0f, roundTopRight ? r : 0.0f, roundBottomRight ? r : 0.0f, roundBottomLeft ? r : 0.0f };
    font = futuraMediumFont().withHeight (24.0f * scale);

    const juce::Rectangle<float> area (0.0f, 0.0f, 2.0f * (float) w, 2.0f * (float) h);
    // A quarter turn anticlockwise about the image centre. A 20 by 60 label has a 40 by 120 image;
    // the text area becomes 120 by 40 around (20, 60), and drawing through the same turn lays it
    // back over the box.
    const auto upward = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) w, (float) h);

    const auto render = [&] (juce::Colour boxColour)
    {
        juce::Image image (juce::Image::ARGB, 2 * w, 2 * h, true, juce::NativeImageType());
        juce::Graphics g (image);
        g.setColour (boxColour);
        drawRoundedCornersRect (g, area, radii[0], radii[1], radii[2], radii[3], true);

        g.setColour (darkColour);
        g.setFont (font);
        g.addTransform (upward);
        g.drawText (label.getText(), area.transformedBy (upward), juce::Justification::centred, true);
        return image;
    };

    lightImage = render (lightColour);
    greyImage = render (greyColour);
}

//==============================================================================
ChannelSliderLabel::ChannelSliderLabel()
{
    setLookAndFeel (&look);
}

ChannelSliderLabel::~ChannelSliderLabel()
{
    // look is destroyed before the base part of the label, which must let go of it first.
    setLookAndFeel (nullptr);
}

void ChannelSliderLabel::setBoundsScaled (int x, int y, int width, int height, int side, const float& scale)
{
    look.layoutScale = scale;
    look.redraw = true;

    if (side == 0)
    {
        look.roundTopLeft = look.roundBottomLeft = true;
        look.roundTopRight = look.roundBottomRight = false;
    }
    else if (side == 1)
    {
        look.roundTopRight = look.roundBottomRight = true;
        look.roundTopLeft = look.roundBottomLeft = false;
    }

    setBounds (x, y, width, height);
}
