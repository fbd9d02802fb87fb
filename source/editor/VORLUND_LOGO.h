#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The maker's mark at the top right of the editor, drawn from two cached images at twice the
    display size: wide (one row, 87 x 25 design units) while the graph panel is open, square (two
    rows, 50 x 50) while it is closed. The editor's positionLogo sets its bounds and raises dirty;
    the graph-panel animation switches the placement mode. Message thread only.
*/
class VORLUND_LOGO : public juce::Component
{
public:
    VORLUND_LOGO();

    /** Renders both images first when dirty, then draws the mode's image at half size.
        Message thread. */
    void paint (juce::Graphics& g) override;

    /** Renders both images for the GUI scale: round (87 a) x round (25 a) and round (50 a)
        square with a = 2 s (ties to even). Message thread. */
    void renderImages();

    /** The mark in design units: one row filling 87 x 25, or two rows filling 50 x 50. */
    static juce::Path wideMark();
    static juce::Path squareMark();

    static constexpr float wideWidth = 87.0f, wideHeight = 25.0f, squareSide = 50.0f;

    /** 0 square, 1 wide, anything else draws nothing. */
    int placementMode = 1;
    juce::Image wideImage, squareImage;
    /** Both images must be rendered before the next paint. */
    std::atomic<bool> dirty { true };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VORLUND_LOGO)
};
