/*
 * Shows a knob's slider with its title and end labels in three states: plain, with the value box,
 * and dimmed. KnobPanel does all its work in the constructor: it sets the range and value, then
 * texts and fonts, then adds and places the parts. componentCell later gives the panel the cell's
 * size, which moves none of them, as the panel has no resized() of its own.
 */
#include "SnapshotRegistry.h"

#include "controls/MySlider.h"

namespace
{
    // The slider base with the framework's rotary drawing (the knob looks are the kinds'), and its
    // title, end labels and value box placed as the editor places a knob's.
    struct PlainSlider : MySlider
    {
        void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) override
        {
            // The numbers arrive already scaled; the casts drop fractions rather than round them.
            setBounds ((int) x, (int) y, (int) width, (int) height);
        }
    };

    struct KnobPanel : juce::Component
    {
        KnobPanel (float s, bool showValueBox, bool dimmed)
        {
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            slider.setRange (-24.0, 24.0, 0.01);
            slider.textFromValueFunction = [] (double v)
            { return juce::String (v, 2) + " dB"; };
            slider.setValue (-6.0, juce::dontSendNotification);
            // With dontSendNotification the slider does not call valueChanged itself, so it is
            // called by hand, once the range, the text function and the value are in place.
            slider.valueChanged();

            slider.descLabel.setText ("Input", juce::dontSendNotification);
            slider.minLabel.setText ("-24", juce::dontSendNotification);
            slider.maxLabel.setText ("24", juce::dontSendNotification);
            slider.descLabel.setFont (slider.descLabel.getFont().withHeight (12.0f * s));
            for (auto* label : { &slider.minLabel, &slider.maxLabel })
                label->setFont (label->getFont().withHeight (10.0f * s));
            slider.textBox.setFont (slider.textBox.getFont().withHeight (12.0f * s));

            const auto x = 10.0f * s, y = 16.0f * s, w = 60.0f * s, h = 60.0f * s;
            // w is 60s, so the first choice applies in both lines: at scale 1, f = 16.8 and d = 7.
            // The end labels then start at x = 3 and x = 36, with y = 69.
            const auto f = w > 50.0f * s ? 0.28f * w : 0.3f * w;
            const auto d = w > 50.0f * s ? 7.0f * s : 5.0f * s;

            addAndMakeVisible (slider);
            for (auto* label : { (juce::Component*) &slider.descLabel, (juce::Component*) &slider.minLabel,
                                 (juce::Component*) &slider.maxLabel })
                addAndMakeVisible (label);
            // Added without being made visible; showValueBox decides that below.
            addChildComponent (slider.textBox);

            slider.setBoundsScaled (x, y, w, h);
            slider.descLabel.setBounds ((int) x, (int) (y - 14.0f * s), (int) w, (int) (14.0f * s));
            slider.minLabel.setBounds ((int) (w / 2 - 20.0f * s + x - f), (int) (y + h - d), (int) (40.0f * s), (int) (11.0f * s));
            slider.maxLabel.setBounds ((int) (w / 2 - 20.0f * s + x + f), (int) (y + h - d), (int) (40.0f * s), (int) (11.0f * s));
            slider.textBox.setBounds ((int) x, (int) (y + h), (int) w, (int) (20.0f * s));
            slider.textBox.setVisible (showValueBox);

            if (dimmed)
            {
                slider.setAlpha (0.5f);
                // The labels are children of the panel, not of the slider, so the slider's own
                // alpha does not reach them.
                slider.setLabelsAlpha (0.5f);
            }
        }

        PlainSlider slider;
    };

    std::vector<SnapshotCell> makeCells (float s)
    {
        std::vector<SnapshotCell> cells;
        const auto w = juce::roundToInt (80.0f * s), h = juce::roundToInt (100.0f * s);
        cells.push_back (componentCell ("labels", std::make_shared<KnobPanel> (s, false, false), w, h));
        cells.push_back (componentCell ("hovered: value box", std::make_shared<KnobPanel> (s, true, false), w, h));
        cells.push_back (componentCell ("plug-in off: labels at 0.5", std::make_shared<KnobPanel> (s, true, true), w, h));
        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "SliderBase", makeCells } };
}
