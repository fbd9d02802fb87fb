/*
 * Draws rotary sliders of three kinds, on and dimmed, at the start, middle and end of their
 * travel. makeCells asks makeLook for one look per kind and state and hands it to three KnobCells,
 * which share its ownership. That makes 3 * 2 * 3 = 18 cells.
 */
#include "SnapshotRegistry.h"

#include "controls/MasterSlider_LAF.h"
#include "controls/RotarySlider_LAF.h"

namespace
{
    // A framework slider drawn by a look it shares with the other cells of its kind and state.
    struct KnobCell : juce::Slider
    {
        KnobCell (std::shared_ptr<Rotary_LAF_interface> lookToUse, double position)
            : look (std::move (lookToUse))
        {
            setSliderStyle (juce::Slider::RotaryVerticalDrag);
            setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            setRange (0.0, 1.0);
            setValue (position, juce::dontSendNotification);
            setLookAndFeel (look.get());
        }

        // The look must be detached here: members are destroyed before the base class, so the
        // slider would otherwise still point at a look whose last owner may be this cell.
        ~KnobCell() override { setLookAndFeel (nullptr); }

        std::shared_ptr<Rotary_LAF_interface> look;
    };

    std::shared_ptr<Rotary_LAF_interface> makeLook (int kind, bool on, float guiScale)
    {
        std::shared_ptr<Rotary_LAF_interface> look;

        // Kinds 0 and 1 need no more than a type; any other value means the master look, the only
        // one whose colours also change with the state.
        if (kind == 0)
            look = std::make_shared<RotarySlider_LAF>();
        else if (kind == 1)
            look = std::make_shared<RatioSlider_LAF>();
        else
        {
            // The colours the editor's dimming writes; the drawing dims through alpha.
            auto master = std::make_shared<MasterSlider_LAF>();
            master->knobColour = juce::Colour (on ? 0xffff6528 : 0xff674033);
            master->pointerColour = juce::Colour (on ? 0xffffffd2 : 0xff878875);
            look = master;
        }

        // Scale and alpha belong to the look, not to the slider, so cells sharing a look cannot
        // differ in either.
        look->setScale (guiScale);
        look->alpha = on ? 1.0f : 0.5f;
        return look;
    }

    std::vector<SnapshotCell> makeCells (float guiScale)
    {
        const char* kinds[] { "knob", "ratio", "master" };
        std::vector<SnapshotCell> cells;

        for (int kind = 0; kind < 3; ++kind)
        {
            // At scale 1 the master kind gets a cell of 20 pixels, the other two 70.
            const auto size = kind == 2 ? (int) (20.0f * guiScale) : (int) (70.0f * guiScale);

            for (auto on : { true, false })
            {
                // Created outside the position loop, because the look depends only on kind and
                // state.
                auto look = makeLook (kind, on, guiScale);

                for (auto position : { 0.0, 0.5, 1.0 })
                    cells.push_back (componentCell (juce::String (kinds[kind]) + (on ? ", on, " : ", dimmed, ")
                                                        + juce::String (position, 1),
                                                    std::make_shared<KnobCell> (look, position), size, size));
            }
        }

        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "KnobLooks", makeCells } };
}
