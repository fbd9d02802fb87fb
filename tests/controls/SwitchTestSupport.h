#pragma once

#include "SliderTestSupport.h"

#include "controls/SwitchSlider.h"
#include "gui/GuiTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace SwitchTest
{
    constexpr juce::int64 t0 = 1'700'000'000'000;

    /** A switch look that only keeps its geometry, for the sliding switches whose own looks
        are not under test. */
    struct PlainSwitchLook : SwitchSlider_LAF
    {
        void setSwitchGeometry (const float& x, const float& y, const float& width, const float& height) override
        {
            storeGeometry (x, y, width, height);
            followScaleChange();
        }
    };

    /** Sets a switch up as its owners do: horizontal, without the framework's text box. */
    inline void configure (SwitchSlider& s)
    {
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }

    /** What one parameter sends to the host, in order: "begin", "value <v>" (in the
        parameter's own units) and "end". */
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        explicit GestureLog (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureLog() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float normalised) override
        {
            std::ostringstream text;
            // Thousandths: the normalised value's float steps blur the last digits.
            text << "value " << std::round (parameter.convertFrom0to1 (normalised) * 1000.0f) / 1000.0f;
            entries.push_back (text.str());
        }

        void parameterGestureChanged (int, bool starting) override
        {
            entries.push_back (starting ? "begin" : "end");
        }

        juce::RangedAudioParameter& parameter;
        std::vector<std::string> entries;
    };

    /** Counts the repaints asked of a visible component (which then paints nothing on its own). */
    struct RepaintCounter
    {
        explicit RepaintCounter (juce::Component& c) : component (c)
        {
            component.setVisible (true);
            component.setCachedComponentImage (new Probe (repaints)); // the component owns it
        }

        ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

        struct Probe : juce::CachedComponentImage
        {
            explicit Probe (int& counter) : count (counter) {}
            void paint (juce::Graphics&) override {}
            bool invalidateAll() override
            {
                ++count;
                return false;
            }
            bool invalidate (const juce::Rectangle<int>&) override
            {
                ++count;
                return false;
            }
            void releaseResources() override {}
            int& count;
        };

        juce::Component& component;
        int repaints = 0;
    };

    /** A press or release with the left button, at (x, y) of c. */
    inline juce::MouseEvent buttonAt (juce::Component& c, float x, float y, juce::int64 timeMillis,
                                      juce::ModifierKeys mods = {})
    {
        return GuiTest::makeMouseEvent (c, x, y, mods.withFlags (juce::ModifierKeys::leftButtonModifier), timeMillis);
    }

    /** An event without a button (enter, move, exit, wheel) at (x, y) of c. */
    inline juce::MouseEvent pointerAt (juce::Component& c, float x, float y, juce::int64 timeMillis = t0,
                                       juce::ModifierKeys mods = {})
    {
        return GuiTest::makeMouseEvent (c, x, y, mods, timeMillis);
    }

    /** The screen position of the point (x, y) of c. */
    inline juce::Point<int> onScreen (juce::Component& c, int x, int y)
    {
        return c.localPointToGlobal (juce::Point<int> (x, y));
    }

    using SliderTest::wheel;
}
