#pragma once

#include "controls/MySlider.h"
#include "graph/QorHandle.h"
#include "gui/GuiTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace SliderTest
{
    /** MySlider with the plain bounds of a kind and a release that closes the press's gesture. */
    struct TestSlider : MySlider
    {
        void setBoundsScaled (const float& x, const float& y, const float& width, const float& height) override
        {
            setBounds ((int) x, (int) y, (int) width, (int) height);
        }

        void mouseUp (const juce::MouseEvent&) override
        {
            if (! doubleClickSeen)
                onGestureEnd();
        }
    };

    /** A graph handle with nothing to place. */
    struct TestHandle : QorHandle
    {
        TestHandle() : QorHandle (zoomFloor) {}
        void updateFromCurve() override {}
        std::atomic<float> zoomFloor { -24.0f };
    };

    /** Counts the gesture calls one parameter sends to the host, and its value changes. */
    struct GestureRecorder : juce::AudioProcessorParameter::Listener
    {
        explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureRecorder() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

        juce::AudioProcessorParameter& parameter;
        int begins = 0, ends = 0, values = 0;
    };

    /** Counts calls of a slider's gesture callbacks (for a slider that is not bound). */
    struct GestureCounter
    {
        explicit GestureCounter (MySlider& slider)
        {
            slider.onGestureBegin = [this]
            { ++begins; };
            slider.onGestureEnd = [this]
            { ++ends; };
        }

        int begins = 0, ends = 0;
    };

    /** The number of steps the undo manager can undo. */
    inline int undoSteps (juce::UndoManager& undoManager) { return undoManager.getUndoDescriptions().size(); }

    /** A press at the given event time (ms since 1970), at the slider's centre. */
    inline juce::MouseEvent pressAt (juce::Component& c, juce::int64 timeMillis, juce::ModifierKeys mods = {})
    {
        return GuiTest::makeMouseEvent (c, (float) c.getWidth() / 2.0f, (float) c.getHeight() / 2.0f,
                                        mods.withFlags (juce::ModifierKeys::leftButtonModifier), timeMillis);
    }

    /** A pointer event with no button held (enter, exit, wheel). */
    inline juce::MouseEvent hoverAt (juce::Component& c, juce::int64 timeMillis, juce::ModifierKeys mods = {})
    {
        return GuiTest::makeMouseEvent (c, (float) c.getWidth() / 2.0f, (float) c.getHeight() / 2.0f, mods, timeMillis);
    }

    inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f, bool reversed = false)
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        details.isSmooth = false;
        details.isInertial = false;
        return details;
    }
}
