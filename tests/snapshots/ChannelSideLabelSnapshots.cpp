/*
 * Draws pairs of side labels with chosen texts, levels and enabled state, one pair to a cell.
 * makeCells lists the cases and its pair lambda turns each into a LabelPair, which applies the
 * texts and looks and lays both labels out itself. The scale enters both places separately, so the
 * cell size and the label layout have to come from the same rounding.
 */
#include "SnapshotRegistry.h"

#include "controls/ChannelSliderLabel.h"

namespace
{
    // The two side labels of the channel-balance switch as the editor places them: d = round(16s)
    // wide and 2g + 3d high, with a gap of d between them where the switch would sit.
    struct LabelPair : juce::Component
    {
        LabelPair (float s, juce::String first, juce::String second, float firstLevel, float secondLevel, bool enabled)
        {
            // At s = 1 this gives d = 16 and h = 50, at s = 1.5 it gives d = 24 and h = 74.
            const auto d = juce::roundToInt (16.0f * s);
            const auto h = 2 + 3 * d;

            for (auto* label : { &left, &right })
            {
                addAndMakeVisible (*label);
                label->look.enabled = enabled;
            }

            left.setText (first, juce::dontSendNotification);
            right.setText (second, juce::dontSendNotification);
            left.look.level = firstLevel;
            right.look.level = secondLevel;
            left.setBoundsScaled (0, 0, d, h, 0, s);
            // Starting at 2d, this label ends at 3d, which is the width makeCells gives the cell.
            right.setBoundsScaled (2 * d, 0, d, h, 1, s);
        }

        ChannelSliderLabel left, right;
    };

    std::vector<SnapshotCell> makeCells (float s)
    {
        // Must round exactly as the LabelPair constructor does, or the cell would cut off the
        // right label or leave a strip beside it.
        const auto d = juce::roundToInt (16.0f * s);
        std::vector<SnapshotCell> cells;

        const auto pair = [&] (juce::String caption, juce::String first, juce::String second,
                               float firstLevel, float secondLevel, bool enabled = true)
        {
            auto component = std::make_shared<LabelPair> (s, first, second, firstLevel, secondLevel, enabled);
            cells.push_back (componentCell (caption, component, 3 * d, 2 + 3 * d));
        };

        pair ("balance 0", "LEFT", "RIGHT", 1.0f, 1.0f);
        pair ("balance -48: right 0.5", "LEFT", "RIGHT", 1.0f, 0.5f);
        pair ("balance 96: left 0", "LEFT", "RIGHT", 0.0f, 1.0f);
        pair ("mid/side", "MID", "SIDE", 1.0f, 0.25f);
        pair ("plug-in off", "LEFT", "RIGHT", 1.0f, 0.5f, false);
        pair ("long text: ellipsis", "LEFT CHANNEL", "RIGHT CHANNEL", 1.0f, 1.0f);
        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "ChannelSideLabels", makeCells } };
}
