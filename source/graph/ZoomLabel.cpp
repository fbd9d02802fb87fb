/*
 * Draws an editable value label over a cached box image. setBoundsScaled stores the font and text
 * rectangle and marks the look dirty; the next drawLabel renders the box, and later paints reuse
 * it. An open editor paints the same image as its background.
 */
#include "graph/ZoomLabel.h"

#include "controls/GuiScale.h"
#include "controls/RoundedShapes.h"
#include "processor/Constants.h"

ZoomLabel_LAF::ZoomLabel_LAF() : font (futuraMediumFont().withHeight (11.0f)) {}

void ZoomLabel_LAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Comes before the early return below, because the open editor's background needs the image
    // too.
    if (dirty)
    {
        renderImage (label);
        dirty = false;
    }

    // The editor paints the box itself; a second one here would stack two half-opaque layers while
    // the look is disabled.
    if (label.isBeingEdited())
        return;

    drawBox (g);
    g.setColour (darkColour);
    g.setFont (font);
    g.drawText (label.getText(), textRect, juce::Justification::centred, true);
}

void ZoomLabel_LAF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    drawBox (g);
}

void ZoomLabel_LAF::drawBox (juce::Graphics& g) const
{
    g.setOpacity (enabled ? 1.0f : 0.5f);
    g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f));
}

void ZoomLabel_LAF::renderImage (juce::Label& label)
{
    const int w = 2 * label.getWidth(), h = 2 * label.getHeight();

    // An empty label gets a null image, which draws nothing. The caller still clears dirty, so the
    // box appears only after setBoundsScaled asks for a new rendering.
    if (w <= 0 || h <= 0)
    {
        image = {};
        return;
    }

    image = juce::Image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setColour (lightColour);

    // Measured in image pixels, so the corner shows at 2 s once drawBox halves the image.
    const float r = 4.0f * getGuiScale().scale;
    drawRoundedCornersRect (g, image.getBounds().toFloat(), r, 0.0f, 0.0f, r, true);
}

//==============================================================================
ZoomLabel::ZoomLabel() : look (std::make_unique<ZoomLabel_LAF>())
{
    setLookAndFeel (look.get());
    setEditable (false, true, true);
}

ZoomLabel::~ZoomLabel()
{
    // The look is a member and is destroyed before the Component base, which must let go of it
    // first.
    setLookAndFeel (nullptr);
}

void ZoomLabel::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    setBounds ((int) x, (int) y, (int) width, (int) height);
    look->font = look->font.withHeight (11.0f * getGuiScale().scale);
    // ZoomSelector places the label at 0, 0, so this rectangle also holds in the label's own
    // coordinates, where drawLabel uses it.
    look->textRect = { x, y, width, height };
    look->dirty = true;
}

juce::TextEditor* ZoomLabel::createEditorComponent()
{
    // The Label takes ownership of the returned editor. The font is read at creation, so each
    // opening uses the current scale.
    auto* textEditor = new juce::TextEditor (getName());
    textEditor->setFont (look->font);
    textEditor->setColour (juce::TextEditor::backgroundColourId, lightColour);
    textEditor->setColour (juce::TextEditor::textColourId, darkColour);
    textEditor->setColour (juce::TextEditor::highlightColourId, blueTranslucentColour);
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, darkColour);
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00ffffff));
    textEditor->setJustification (juce::Justification::centred);
    return textEditor;
}
