/*
 * Draws an input fader, a ruler and an output fader side by side for several values, at full and
 * at half alpha. makeCells walks a table of states and builds one FaderSection for each, which
 * works out its own fader height and gives it to the faders and the ruler alike. The cell then
 * takes its height from the section, so the section has to be built first.
 */
#include "SnapshotRegistry.h"

#include "controls/SliderKinds.h"
#include "controls/VolumeSlider_LAF.h"
#include "controls/Volume_Ruler.h"

namespace
{
    // The editor's left section: the input fader, the ruler and the output fader, placed as the
    // editor's layout places them at GUI scale s, sharing one fader look.
    struct FaderSection : juce::Component
    {
        FaderSection (float s, bool on, double inputValue, double outputValue)
        {
            // The steps are truncated one by one, as whole pixels. At s = 1 they give a = 20, b =
            // 30 and a fader height of 357 - 40 = 317; at s = 1.5, a = 30, b = 45 and a height of
            // 475 from 475.5.
            const auto a = (float) (int) (20.0f * s);
            const auto b = (float) (int) (30.0f * s);
            const auto w = 95.0f * s;
            faderHeight = (float) (int) (357.0f * s - 2.0f * a);

            look.setScale (s);
            look.alpha = on ? 1.0f : 0.5f;
            ruler.alpha = on ? 1.0f : 0.5f;

            for (auto* fader : { &input, &output })
            {
                fader->setSliderStyle (juce::Slider::LinearVertical);
                fader->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
                // Has to precede the setValue calls below: a slider clamps to its current range,
                // and the default one would not accept -24 or 24.
                fader->setRange (-24.0, 24.0, 0.01);
                addAndMakeVisible (*fader);
            }
            input.setValue (inputValue, juce::dontSendNotification);
            output.setValue (outputValue, juce::dontSendNotification);
            input.setBoundsScaled (0.0f, 0.0f, b, faderHeight);
            output.setBoundsScaled ((float) (int) (w - b), 0.0f, b, faderHeight);

            ruler.setLayout (s, faderHeight);
            // At s = 1 the ruler runs from 30 to 65, filling the gap between the input fader (0 to
            // 30) and the output fader (65 to 95).
            ruler.setBounds ((int) b, 0, (int) (35.0f * s), (int) faderHeight);
            addAndMakeVisible (ruler);
        }

        float faderHeight = 0.0f;
        // Declared before both sliders, which are given its address, so it is destroyed after
        // them.
        VolumeSlider_LAF look;
        LinearSlider input { &look };
        LinearSlider output { &look };
        Volume_Ruler ruler;
    };

    std::vector<SnapshotCell> makeCells (float guiScale)
    {
        struct State
        {
            const char* caption;
            bool on;
            double input, output;
        };
        const State states[] { { "on, in +12, out -6", true, 12.0, -6.0 },
                               { "dimmed, in +12, out -6", false, 12.0, -6.0 },
                               { "on, in +24, out -24", true, 24.0, -24.0 },
                               { "on, both 0 dB", true, 0.0, 0.0 } };

        std::vector<SnapshotCell> cells;
        for (const auto& state : states)
        {
            auto section = std::make_shared<FaderSection> (guiScale, state.on, state.input, state.output);
            const auto width = (int) (95.0f * guiScale);
            const auto height = (int) section->faderHeight;
            cells.push_back (componentCell (state.caption, section, width, height));
        }
        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "FaderLook", makeCells } };
}
