// The knob looks at GUI scale 2: the first paint after setScale, which renders the cached images,
// and an ordinary repaint from them.

#include <benchmark/benchmark.h>

#include "controls/MasterSlider_LAF.h"
#include "controls/RotarySlider_LAF.h"

#include <memory>

namespace
{
    constexpr float guiScale = 2.0f;

    // A slider, the look that draws it and an image to draw into. Kind 0 is the rotary look, 1 the
    // ratio look and anything else the master look.
    struct KnobUnderTest
    {
        explicit KnobUnderTest (int kind)
        {
            if (kind == 0)
                look = std::make_unique<RotarySlider_LAF>();
            else if (kind == 1)
                look = std::make_unique<RatioSlider_LAF>();
            else
                look = std::make_unique<MasterSlider_LAF>();

            // The editor's knobs are 70 x 70 design pixels, the master knob 20 x 20.
            const auto size = (int) ((kind == 2 ? 20.0f : 70.0f) * guiScale);
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // 70 * 2 = 140 pixels a side, or 20 * 2 = 40 for the master knob; the target image
            // gets the same size.
            slider.setSize (size, size);
            slider.setLookAndFeel (look.get());
            target = juce::Image (juce::Image::ARGB, size, size, true);
        }

        // The slider refers to the look without owning it, so the link is cut before the members
        // are destroyed.
        ~KnobUnderTest() { slider.setLookAndFeel (nullptr); }

        // Calls the look directly instead of painting the slider component, so the timing covers
        // the look's drawing and little else. The position stays at 0.3, making all paints alike.
        void paint()
        {
            juce::Graphics g (target);
            const auto rotary = slider.getRotaryParameters();
            look->drawRotarySlider (g, 0, 0, slider.getWidth(), slider.getHeight(), 0.3f,
                                    rotary.startAngleRadians, rotary.endAngleRadians, slider);
        }

        std::unique_ptr<Rotary_LAF_interface> look;
        juce::Slider slider;
        juce::Image target;
    };

    const char* kindName (int kind)
    {
        return kind == 0 ? "knob" : kind == 1 ? "ratio"
                                              : "master";
    }

    void BM_KnobFirstPaint (benchmark::State& state)
    {
        KnobUnderTest knob ((int) state.range (0));
        state.SetLabel (kindName ((int) state.range (0)));

        for (auto _ : state)
        {
            // Repeated in every iteration so that each paint has to render the cached images
            // again.
            knob.look->setScale (guiScale);
            knob.paint();
            benchmark::DoNotOptimize (knob.target.getPixelData());
        }
    }

    void BM_KnobRepaint (benchmark::State& state)
    {
        KnobUnderTest knob ((int) state.range (0));
        state.SetLabel (kindName ((int) state.range (0)));
        // Scale and first paint come before the loop, so the timed paints find the images ready.
        knob.look->setScale (guiScale);
        knob.paint();

        for (auto _ : state)
        {
            knob.paint();
            benchmark::DoNotOptimize (knob.target.getPixelData());
        }
    }
}

BENCHMARK (BM_KnobFirstPaint)->DenseRange (0, 2)->ArgName ("kind")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KnobRepaint)->DenseRange (0, 2)->ArgName ("kind")->Unit (benchmark::kMicrosecond);
