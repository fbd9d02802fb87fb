#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class GraphHandles;
class VORLUND_LOGO;

/** What the resize corner and the graph-panel animation need of the editor window and of its
    control aggregate. The editor implements it; everything it hands out lives as long as the
    editor. Message thread only.
*/
class EditorInterface
{
public:
    virtual ~EditorInterface() = default;

    //==============================================================================
    /** The editor window itself (bounds, positioner, repaint, the vertical blank's owner). */
    virtual juce::Component& getEditorComponent() = 0;

    /** The window's bounds constrainer, or null when it has none. */
    virtual juce::ComponentBoundsConstrainer* getEditorConstrainer() = 0;

    /** Writes the window settings to the options file and the state. */
    virtual void saveGuiSettings() = 0;

    /** Lays every component out for a window of width by height pixels, leaving the window's
        own bounds alone. */
    virtual void layoutComponents (float width, float height) = 0;

    /** Places the logo for its placement mode and has it render anew. */
    virtual void positionLogo() = 0;

    /** While set, the editor's resized leaves the layout alone. */
    virtual void setAnimating (bool animating) = 0;

    //==============================================================================
    virtual juce::Component& getResizeCorner() = 0;
    virtual juce::Button& getShowGraphButton() = 0;
    /** Its toggle state is on while the plug-in processes. */
    virtual juce::Button& getOnOffButton() = 0;
    virtual VORLUND_LOGO& getLogo() = 0;

    /** The graph container; through it the curve view, the grid, the numbers and the three handles. */
    virtual GraphHandles& getGraphHandles() = 0;
    /** The level history. */
    virtual juce::Component& getLevelHistory() = 0;
    /** The zoom selector under the open panel, and its zoom switch. */
    virtual juce::Component& getZoomSelector() = 0;
    virtual juce::Slider& getZoomSwitch() = 0;
    /** The range readout shown while the graph panel is closed. */
    virtual juce::Component& getZoomReadout() = 0;
    /** The level meters' plug-in-off flag. */
    virtual std::atomic<bool>& getLevelMetersOffFlag() = 0;
    /** The graph's zoom floor in dB (negative). */
    virtual float getZoomFloor() = 0;
};
