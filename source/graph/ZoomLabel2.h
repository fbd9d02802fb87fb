#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SwitchZoom;

/** The range readout's look: a magnifier, or while the pointer is over the button the value
    between an up and a down arrow. No background. Message thread. */
class Zoom2Label_LAF : public juce::LookAndFeel_V4
{
public:
    Zoom2Label_LAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    /** Arrows and value while highlighted, the magnifier otherwise, in the text colour. */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    /** Two triangles: one pointing up at the top, one pointing down at the bottom. */
    juce::Path arrowsPath;
    /** A circle and its handle. */
    juce::Path magnifierPath;
    float iconThickness = 1.0f;
    juce::Rectangle<float> textRect;
    /** Set by the editor's on/off look: light while on, 0xff9a9c85 while off. */
    juce::Colour textColour;
    /** 12 s after layout. */
    juce::Font font;
};

/** The range readout shown instead of the zoom selector while the graph panel is closed. A click
    in its upper half raises the zoom floor by 1 dB, in its lower half lowers it (10 dB with
    shift); dragging up raises it by 0.2 dB per pixel (a tenth of that with shift); the wheel
    moves it as a slider's wheel does. Every change goes to the zoom switch, clamped to -90..-6;
    the button itself never fires a click. Owns its look. Message thread only. */
class ZoomLabel2 : public juce::TextButton
{
public:
    /** zoomSwitch: the zoom selector's switch; must outlive the button. */
    explicit ZoomLabel2 (SwitchZoom& zoomSwitch);
    ~ZoomLabel2() override;

    /** Bounds; the arrows, magnifier and text rectangle for the size; the font for scale.
        Message thread. */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height, const float& scale);

    /** Message thread: records the pointer's height. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Message thread: 0.2 dB per pixel upward (0.02 with shift); shows the new value. */
    void mouseDrag (const juce::MouseEvent& event) override;
    /** Message thread: a release without a drag steps the floor by 1 dB (10 with shift). */
    void mouseUp (const juce::MouseEvent& event) override;
    /** Message thread: keeps the framework's highlighting; a drag ends here. */
    void mouseExit (const juce::MouseEvent& event) override;
    /** Message thread: 0.15 of the switch's travel per wheel unit, at least 0.01 dB. */
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    Zoom2Label_LAF& getLook() noexcept { return *look; }

    bool dragged = false;
    float lastY = 0.0f;
    juce::Time lastWheelTime;
    SwitchZoom* zoomSwitch;

private:
    std::unique_ptr<Zoom2Label_LAF> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomLabel2)
};
