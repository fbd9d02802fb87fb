/*
 * Draws the follower, filter type and balance switches, with the plug-in on and off. Each kind has
 * a small component that sets up one state in its constructor, and makeCells wraps it through
 * componentCell, whose cell keeps it alive. even() rounds to the nearest whole number, odd ones
 * included: 15.2 gives 15. Sizes come from both s and the process-wide GUI scale, which
 * renderSheet sets to the same value before it calls makeCells.
 */
#include "SnapshotRegistry.h"

#include "controls/GuiScale.h"
#include "controls/SegmentSwitchLooks.h"
#include "controls/SwitchKinds.h"

namespace
{
    // Sizes as the editor lays the switches out: the follower 60s wide, the filter type 90s, the
    // balance switch even(60s), all even(16s) high; ties of even() go to even as roundToInt does.
    int even (float v) { return juce::roundToInt (v); }

    void prepare (SwitchSlider& s)
    {
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }

    struct FollowerCell : juce::Component
    {
        FollowerCell (float s, int position, bool pluginOn)
        {
            prepare (follower);
            // A step of 1 leaves two positions, 0 and 1. The range goes in first, as setValue fits
            // the value to the range in force.
            follower.setRange (0.0, 1.0, 1.0);
            follower.setValue (position, juce::dontSendNotification);
            follower.look->pluginOn = pluginOn;
            addAndMakeVisible (follower);
            follower.setSwitchBounds (0.0f, 0.0f, 60.0f * s, (float) even (16.0f * s));
        }

        SwitchFollower follower { new SwitchFollower_LAF() };
    };

    struct FilterTypeCell : juce::Component
    {
        FilterTypeCell (float s, int type, bool filterOn, bool pluginOn)
        {
            prepare (filterType);
            filterType.setRange (0.0, 2.0, 1.0);
            filterType.setValue (type, juce::dontSendNotification);
            filterType.look->active = filterOn;
            filterType.look->pluginOn = pluginOn;
            addAndMakeVisible (filterType);
            filterType.setSwitchBounds (0.0f, 0.0f, 90.0f * s, (float) even (16.0f * s));
        }

        // No look is passed in, yet the constructor above uses look at once, so the switch must
        // have one by the end of its own construction.
        SwitchFilterType filterType { nullptr };
    };

    // The balance switch with its side labels where the editor puts them: d = round(16s) wide,
    // 2g + 3d high, reaching from 2(g + d) above the switch down to its foot.
    struct BalanceCell : juce::Component
    {
        BalanceCell (float s, double balance, bool pluginOn)
        {
            const auto g = getGuiScale().gap;
            const auto d = (float) juce::roundToInt (16.0f * s);
            // Leaves room for the left label and the gap. For example, with s = 1 and a gap of 2:
            // d = 16, x = 18 and y = 36. The labels start at y = 0 and are 52 high, which is also
            // the switch's foot, 36 + 16. The right label spans 80 to 96, and the cell is 96 by
            // 52.
            const auto x = d + g;
            const auto y = 2.0f * (g + d);
            width = (float) even (60.0f * s);

            prepare (balanceSwitch);
            // Needed before setValue: in JUCE's default range of 0 to 10, a balance of -96 would
            // be clamped to 0.
            balanceSwitch.setRange (-96.0, 96.0, 0.01);
            balanceSwitch.look->pluginOn = pluginOn;
            balanceSwitch.leftLabel.setText ("LEFT", juce::dontSendNotification);
            balanceSwitch.rightLabel.setText ("RIGHT", juce::dontSendNotification);

            for (auto* label : { &balanceSwitch.leftLabel, &balanceSwitch.rightLabel })
            {
                label->look.enabled = pluginOn;
                addAndMakeVisible (*label);
            }

            addAndMakeVisible (balanceSwitch);
            balanceSwitch.setValue (balance, juce::sendNotificationSync);
            // setValue notifies only when the value changes. For a balance of 0, where the slider
            // already stands, it calls nothing, so valueChanged is called by hand.
            balanceSwitch.valueChanged();

            const auto labelY = (int) (y - (g + d) * 2.0f);
            const auto labelHeight = (int) (g * 2.0f + d * 3.0f);
            balanceSwitch.leftLabel.setBoundsScaled ((int) (x - d - g), labelY, (int) d, labelHeight, 0, s);
            balanceSwitch.rightLabel.setBoundsScaled ((int) (x + width + g), labelY, (int) d, labelHeight, 1, s);
            balanceSwitch.setSwitchBounds (x, y, width, (float) even (16.0f * s));

            // Kept in members for makeCells, which needs the size for componentCell and does not
            // work out the label and gap sizes itself.
            cellWidth = (int) (2.0f * (d + g) + width);
            cellHeight = labelHeight;
        }

        SwitchChannelSlider balanceSwitch { nullptr };
        float width = 0.0f;
        int cellWidth = 0, cellHeight = 0;
    };

    std::vector<SnapshotCell> makeCells (float s)
    {
        std::vector<SnapshotCell> cells;
        const auto h = even (16.0f * s);

        // Each pass adds 2 follower, 4 filter type and 5 balance cells, so a row holds 22, with
        // the plug-in-off half last.
        for (auto pluginOn : { true, false })
        {
            const juce::String dimmed = pluginOn ? "" : ", plug-in off";

            for (int position = 0; position <= 1; ++position)
                cells.push_back (componentCell ("follower " + juce::String (position == 0 ? "straight" : "curved") + dimmed,
                                                std::make_shared<FollowerCell> (s, position, pluginOn),
                                                (int) std::ceil (60.0f * s), h));

            cells.push_back (componentCell ("filter type, filter off" + dimmed,
                                            std::make_shared<FilterTypeCell> (s, 1, false, pluginOn),
                                            (int) (90.0f * s), h));

            for (int type = 0; type <= 2; ++type)
                cells.push_back (componentCell ("filter type " + juce::String (type == 0 ? "HP" : (type == 1 ? "BP" : "LP")) + dimmed,
                                                std::make_shared<FilterTypeCell> (s, type, true, pluginOn),
                                                (int) (90.0f * s), h));

            for (auto balance : { -96.0, -48.0, 0.0, 48.0, 96.0 })
            {
                auto cell = std::make_shared<BalanceCell> (s, balance, pluginOn);
                const auto w = cell->cellWidth, ch = cell->cellHeight;
                cells.push_back (componentCell ("balance " + juce::String (balance, 0) + dimmed, cell, w, ch));
            }
        }

        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "Switches", makeCells } };
}
