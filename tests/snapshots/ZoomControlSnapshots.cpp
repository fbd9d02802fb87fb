// Contact sheet of the graph's range controls: the zoom selector (value label and zoom switch) at
// the size the graph section gives it, across its range, pressed and dimmed, and the range
// readout that stands in for it while the graph is closed, idle, hovered and dimmed.
#include "SnapshotRegistry.h"

#include "controls/GuiScale.h"
#include "controls/SlideSwitchLooks.h"
#include "graph/ZoomLabel2.h"
#include "graph/ZoomSelector.h"

#include <cmath>

namespace
{
    struct SelectorEntry
    {
        juce::String caption;
        double floor;
        bool pluginOn = true, pressed = false;
    };

    // The selector as the editor binds and places it.
    std::shared_ptr<ZoomSelector> makeSelector (float s, const SelectorEntry& entry)
    {
        auto selector = std::make_shared<ZoomSelector>();
        auto& sw = selector->zoomSwitch;
        sw.setSliderStyle (juce::Slider::LinearHorizontal);
        sw.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        sw.setRange (-90.0, -6.0, 0.01);
        sw.setSkewFactorFromMidPoint (-42.0);
        sw.setValue (entry.floor, juce::dontSendNotification);
        sw.look->pluginOn = entry.pluginOn;
        sw.pressed = entry.pressed;
        selector->label.getLook().enabled = entry.pluginOn;
        selector->label.setText (ZoomSelector::textOfZoomFloor ((float) entry.floor), juce::dontSendNotification);

        const float gap = getGuiScale().gap;
        const float a = (std::nearbyint (30.0f * s) + gap) * 6.0f + std::nearbyint (50.0f * s);
        selector->setBoundsScaled (0.0f, 0.0f, a + std::nearbyint (16.0f * s) + std::nearbyint (20.0f * s), std::nearbyint (16.0f * s));
        return selector;
    }

    // The readout drawn as its button paints it, with the highlight given rather than hovered.
    struct ReadoutCell : juce::Component
    {
        ReadoutCell (float s, bool highlighted, juce::Colour textColour)
            : selector (makeSelector (s, { {}, -48.0 })), readout (selector->zoomSwitch), lit (highlighted)
        {
            readout.setBoundsScaled (0.0f, 0.0f, 30.0f * s, 24.0f * s, s);
            readout.setButtonText (ZoomSelector::textOfZoomFloor ((float) selector->zoomSwitch.getValue()));
            readout.getLook().textColour = textColour;
        }

        void paint (juce::Graphics& g) override { readout.getLook().drawButtonText (g, readout, lit, false); }

        std::shared_ptr<ZoomSelector> selector;
        ZoomLabel2 readout;
        bool lit;
    };

    std::vector<SnapshotCell> makeCells (float s)
    {
        std::vector<SnapshotCell> cells;
        const SelectorEntry selectors[] {
            { "-90", -90.0 },
            { "-42", -42.0 },
            { "-24", -24.0 },
            { "-6", -6.0 },
            { "-24, pressed", -24.0, true, true },
            { "-24, plug-in off", -24.0, false },
        };

        for (const auto& entry : selectors)
        {
            auto selector = makeSelector (s, entry);
            cells.push_back (componentCell ("selector " + entry.caption, selector, selector->getWidth(), selector->getHeight()));
        }

        const int w = (int) (30.0f * s), h = (int) (24.0f * s);
        const std::tuple<const char*, bool, juce::Colour> readouts[] {
            { "readout", false, juce::Colour (0xffffffd2) },
            { "readout hovered", true, juce::Colour (0xffffffd2) },
            { "readout, plug-in off", false, juce::Colour (0xff9a9c85) },
            { "readout hovered, off", true, juce::Colour (0xff9a9c85) },
        };

        for (const auto& [caption, lit, colour] : readouts)
            cells.push_back (componentCell (caption, std::make_shared<ReadoutCell> (s, lit, colour), w, h));

        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "ZoomControls", makeCells } };
}
