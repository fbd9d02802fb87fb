#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "editor/EditorInterface.h"

/** The editor's own resize corner, a light triangle at the bottom right. Dragging it keeps the
    window's aspect ratio (base width : 446, the base width 946 with the graph panel open and 636
    with it closed), lets whichever of the horizontal and vertical movements asks for the larger
    height win and keeps the height within 95 % of the main display's usable height; a ctrl-click
    resets the window to its design size. Both save the window settings. Message thread only.
*/
class QorCorner : public juce::Component
{
public:
    /** editor and closing (the graph-panel animation's closing field, 1 while the panel is
        closed) must outlive the corner. */
    QorCorner (EditorInterface& editor, const int& closing);

    /** Fills the triangle. Message thread. */
    void paint (juce::Graphics& g) override;

    /** With ctrl: the window takes its design size and the settings are saved. Otherwise the
        window's bounds are remembered for the drag. Message thread. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Resizes the window (nothing after a ctrl reset in this press). Message thread. */
    void mouseDrag (const juce::MouseEvent& e) override;

    /** Saves the window settings, unless the press was a ctrl reset (already saved). Message thread. */
    void mouseUp (const juce::MouseEvent& e) override;

    /** Forgets a ctrl reset. Message thread. */
    void mouseExit (const juce::MouseEvent& e) override;

    /** The window's design width: 636 while the graph panel is closed, else 946. */
    float baseWidth() const noexcept;

    /** The bounds a drag by offset (pixels, from the press) asks for, from the window's bounds
        at the press: the larger of the heights the vertical and the horizontal movement ask
        for, at most heightCap, and the width of base width : 446 for it; a side below 1 pixel
        becomes 0. */
    static juce::Rectangle<int> dragTarget (juce::Rectangle<int> pressBounds, juce::Point<int> offset,
                                            float baseWidth, double heightCap);

    /** 95 % of the main display's usable height; infinite when there is no display. Message thread. */
    static double mainDisplayHeightCap();

    /** Where drags read the height cap (mainDisplayHeightCap unless a test replaces it). */
    std::function<double()> heightCap = mainDisplayHeightCap;

    /** Built by the editor's layout, in the corner's own coordinates. */
    juce::Path triangle;
    /** The window's bounds at the press. */
    juce::Rectangle<int> pressBounds;
    /** The current press was a ctrl reset. */
    bool ctrlReset = false;

private:
    /** The window's design size, straight to its bounds. */
    void resetToDesignSize();

    EditorInterface& editor;
    const int* closing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorCorner)
};
