// Contact sheets of the sliding switches (hold, look-ahead, meter speed, zoom) at the sizes the
// editor, the settings panel and the zoom selector give them, across their range and in their dimmed and pressed states.
#include "SnapshotRegistry.h"

#include "controls/GuiScale.h"
#include "controls/SlideSwitchLooks.h"
#include "controls/SwitchKinds.h"

namespace
{
    // Filled by position: caption, value, pluginOn, active, pressed. An entry that stops early
    // keeps the defaults, so { "50, plug-in off", 50.0, false } is still active and not pressed.
    struct Entry
    {
        juce::String caption;
        double value;
        bool pluginOn = true, active = true, pressed = false;
    };

    // Switch and Look appear in no parameter, so they cannot be deduced and each call names them.
    // Each entry gets a control of its own, which its cell keeps alive.
    template <typename Switch, typename Look>
    void addCells (std::vector<SnapshotCell>& cells, const juce::String& name, juce::Range<double> range,
                   double interval, float width, float height, std::initializer_list<Entry> entries)
    {
        for (const auto& entry : entries)
        {
            auto control = std::make_shared<Switch> (new Look());
            control->setSliderStyle (juce::Slider::LinearHorizontal);
            control->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // The range comes before the value, because a slider clamps a value to its current
            // range: in JUCE's default range of 0 to 10, a value of 200 would end as 10.
            control->setRange (range, interval);
            control->setValue (entry.value, juce::dontSendNotification);
            control->look->pluginOn = entry.pluginOn;
            control->look->active = entry.active;
            control->pressed = entry.pressed;
            // The bounds are set before the cell is made, as the cell's size is read back from the
            // control; the setSize in componentCell then changes nothing.
            control->setSwitchBounds (0.0f, 0.0f, width, height);

            cells.push_back (componentCell (name + " " + entry.caption, control, control->getWidth(), control->getHeight()));
        }
    }

    std::vector<SnapshotCell> makeCells (float s)
    {
        std::vector<SnapshotCell> cells;
        // Gives 8, 16 and 32 pixels at the three GUI scales.
        const auto h = (float) juce::roundToInt (16.0f * s);

        addCells<SwitchHold, SwitchHold_LAF> (cells, "hold", { 0.0, 200.0 }, 0.01, 60.0f * s, h,
                                              { { "0", 0.0 }, { "50", 50.0 }, { "200", 200.0 }, { "50, plug-in off", 50.0, false } });

        addCells<SwitchLookAH, SwitchLAH_LAF> (cells, "look-ahead", { 0.0, 100.0 }, 0.01, 60.0f * s, h,
                                               { { "0", 0.0 }, { "60", 60.0 }, { "100", 100.0 }, { "60, pressed", 60.0, true, true, true }, { "60, look-ahead off", 60.0, true, false }, { "60, off, plug-in off, pressed", 60.0, false, false, true } });

        addCells<SwitchMonitorSpeed, SwitchMonitorSpeed_LAF> (cells, "meter speed", { 0.0, 100.0 }, 1.0, 100.0f * s, h,
                                                              { { "0", 0.0 }, { "40", 40.0 }, { "100", 100.0 }, { "40, plug-in off", 40.0, false } });

        // 30s is rounded before it is multiplied, so the width is six whole-pixel parts plus the
        // gap: at scale 0.5, 6 * 15 = 90 plus the gap. The gap is that of the GUI scale
        // renderSheet has set for this row.
        addCells<SwitchZoom, SwitchZoom_LAF> (cells, "zoom", { -90.0, -6.0 }, 0.01,
                                              (float) (6 * juce::roundToInt (30.0f * s)) + getGuiScale().gap, h,
                                              { { "-90", -90.0 }, { "-42", -42.0 }, { "-6", -6.0 }, { "-42, plug-in off", -42.0, false } });

        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "SlidingSwitches", makeCells } };
}
