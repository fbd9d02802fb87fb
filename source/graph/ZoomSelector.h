#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/SwitchKinds.h"
#include "graph/ZoomLabel.h"

#include <cmath>

/** The graph's range control under the open graph panel: the value label beside the zoom switch,
    which is the slider the editor binds to the zoom floor (-90 to -6 dB). A value typed into the
    label sets the switch to its negative magnitude. Paints nothing itself. Message thread only. */
class ZoomSelector : public juce::Component,
                     public juce::Label::Listener
{
public:
    ZoomSelector();
    ~ZoomSelector() override;

    /** The text both zoom readouts show for the zoom floor z: its magnitude rounded to the
        nearest integer, ties to even ("48" for -48). */
    static juce::String textOfZoomFloor (float z) { return juce::String ((int) std::abs (std::nearbyint (z))); }

    /** Bounds, then the label (round (50 s) x round (16 s)) and the switch to its right
        (6 round (30 s) + gap wide), for the GUI scale. Message thread. */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height);

    /** Message thread: a text the parser accepts sets the switch to -|value| (clamped to the
        zoom range); whatever was typed, the label then shows the switch's value again. */
    void labelTextChanged (juce::Label* label) override;

    SwitchZoom zoomSwitch;
    ZoomLabel label;
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomSelector)
};
