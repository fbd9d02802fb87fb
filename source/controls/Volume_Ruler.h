#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The dB scale between the input and output faders: 25 rows of arrow-shaped marks from +24 dB at
    the top to -24 dB at the bottom, one every 2 dB, pointing left to the input fader and right to
    the output fader, with the numbers 24 to -24 every 4 dB in the middle.

    The marks and numbers are rendered into an image at twice the display size, with the scale of
    the ruler's own layout, and only after that scale changed; every paint draws the image at half
    size with the opacity `alpha`. Until its first layout the ruler paints nothing. Every member
    is read and written on the message thread.

    Geometry members are in pixels of the 2x image; the layout (setLayout) writes them.
*/
class Volume_Ruler : public juce::Component
{
public:
    Volume_Ruler() = default;

    /** Colour of marks and numbers. */
    juce::Colour textColour { 0xffffffd2 };

    /** Vertical distance from the first number box to the last. */
    float labelSpan = 0.0f;
    /** Width of a number box. */
    float labelWidth = 16.0f;
    /** Height of a number box. */
    float labelHeight = 16.0f;
    /** Top of the first number box. */
    float labelTop = 2.0f;
    /** y of the first mark row. */
    float markTop = 10.0f;
    /** Distance per dB; the mark rows fall on every second step. */
    float rowStep = 0.0f;
    /** x from which the right-hand marks are measured. */
    float markBase = 0.0f;
    /** x of the right-hand marks' tips. */
    float rightEdge = 0.0f;

    /** The image must be rendered before the next paint. */
    std::atomic<bool> redraw { true };

    /** Unit of the mark sizes and of the font height: the GUI scale of the last layout. */
    float unit = 1.0f;

    /** The scale the geometry was last computed for; -1 until the first layout. */
    float lastScale = -1.0f;

    /** Opacity of the whole ruler, written by the editor's on/off dimming (1.0 on, 0.5 off);
        changing it costs no rendering. */
    std::atomic<float> alpha { 1.0f };

    /** Takes the owning editor's GUI scale s and the faders' height in display pixels: the rows
        then span the faders' value range, 10s inside both ends. The geometry is recomputed, and
        `redraw` raised, only when s differs from `lastScale`; a scale of 0 or less, or one that is
        not finite, is ignored. Call it before setting the bounds (35s wide, as tall as the
        faders). Message thread. */
    void setLayout (float s, float faderHeight);

    /** Draws the image at half size with opacity `alpha`, rendering it first when `redraw` is
        raised. Message thread. */
    void paint (juce::Graphics& g) override;

    /** The rendered image, 2W x 2H for a W x H ruler; null before the first rendering. */
    const juce::Image& getImage() const noexcept { return image; }

private:
    void renderImage();

    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Volume_Ruler)
};
