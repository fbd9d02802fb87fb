#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZoomLabel;

/** The zoom label's look: a light box rounded on the left (the zoom switch adjoins on the
    right), cached at twice the label's size, with the value in dark text. Message thread. */
class ZoomLabel_LAF : public juce::LookAndFeel_V4
{
public:
    ZoomLabel_LAF();

    /** Renders the box when dirty; then, unless the label's editor is open, draws it and the text. */
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    /** The editor sits on the same box; it has no outline. */
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    /** Makes the box image for the label's size and the GUI scale. */
    void renderImage (juce::Label& label);

    /** Where the text is centred: the rectangle ZoomLabel::setBoundsScaled was given. */
    juce::Rectangle<float> textRect;
    /** Render the image again at the next draw. */
    bool dirty = true;
    /** 11 s after ZoomLabel::setBoundsScaled. */
    juce::Font font;
    /** The box at twice the label's size; null until the first draw. */
    juce::Image image;
    /** The plug-in is on: the box is drawn at full opacity, otherwise at half. */
    bool enabled = true;

private:
    /** The box at half size, at the opacity the plug-in's state asks for. */
    void drawBox (juce::Graphics& g) const;
};

/** The zoom selector's value label: the zoom floor without its sign. A double click opens it for
    typing and losing the focus discards the edit. Owns its look. Message thread only. */
class ZoomLabel : public juce::Label
{
public:
    ZoomLabel();
    ~ZoomLabel() override;

    /** Bounds, and the look's font (11 s), text rectangle and a new rendering. Message thread. */
    virtual void setBoundsScaled (const float& x, const float& y, const float& width, const float& height);

    ZoomLabel_LAF& getLook() noexcept { return *look; }

protected:
    /** A light editor with dark text in the look's font, centred. Message thread. */
    juce::TextEditor* createEditorComponent() override;

private:
    std::unique_ptr<ZoomLabel_LAF> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomLabel)
};
