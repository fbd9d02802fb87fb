#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/QorTooggleButton_LAF.h"

#include <memory>

/** The meters' input-source toggle, a minimal stand-in: the toggle buttons' root class is not
    built yet. When it is, GainMonitors::SourceToggle becomes that class and this file goes; the
    meters use only what both offer (an owned look, a toggle state and setBoundsScaled).
    Message thread. */
class MeterSourceToggle : public juce::ToggleButton
{
public:
    /** Takes ownership of the look and installs it. */
    explicit MeterSourceToggle (QorTooggleButton_LAF* lookToOwn) : look (lookToOwn)
    {
        setClickingTogglesState (true);
        setLookAndFeel (look.get());
    }

    ~MeterSourceToggle() override { setLookAndFeel (nullptr); }

    /** Bounds truncated toward zero; the look renders anew when the scale changed or when asked. */
    void setBoundsScaled (float x, float y, float width, float height, float scale, bool forceRedraw)
    {
        const bool redraw = scale != lastScale || forceRedraw;
        setBounds ((int) x, (int) y, (int) width, (int) height);

        if (redraw)
        {
            lastScale = scale;
            look->setScale (width, height, scale);
        }
    }

    QorTooggleButton_LAF& getLook() noexcept { return *look; }

private:
    std::unique_ptr<QorTooggleButton_LAF> look;
    float lastScale = 0.0f;
};
