#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The meters' input-source toggle, a minimal stand-in: the toggle buttons' root class is not
    built yet. When it is, GainMonitors::SourceToggle becomes that class and this file goes; the
    meters use only what both offer (a toggle state and setBoundsScaled). Message thread. */
class MeterSourceToggle : public juce::ToggleButton
{
public:
    MeterSourceToggle()
    {
        setClickingTogglesState (true);
    }

    /** Takes bounds truncated toward zero; scale and forceRedraw are for the look's images. */
    void setBoundsScaled (float x, float y, float width, float height, float /*scale*/, bool /*forceRedraw*/)
    {
        setBounds ((int) x, (int) y, (int) width, (int) height);
    }
};
