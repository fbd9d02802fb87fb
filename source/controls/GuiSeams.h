#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Where the controls ask the system for the pointer's screen position and for the time.

    Controls call these instead of juce::Desktop and juce::Time directly, so that hover and
    double-click logic behaves the same with or without a display and can be driven by tests.
    Message thread only. An empty function restores the system's own source.
*/
namespace GuiSeams
{
    /** The pointer's current screen position, in logical desktop pixels
        (by default juce::Desktop::getMousePosition). */
    juce::Point<int> getPointerScreenPosition();

    /** Replaces the source of getPointerScreenPosition; an empty function restores the default. */
    void setPointerScreenPositionSource (std::function<juce::Point<int>()> source);

    /** Wall-clock time in milliseconds since 1970 (by default juce::Time::currentTimeMillis). */
    juce::int64 currentTimeMillis();

    /** Replaces the source of currentTimeMillis; an empty function restores the default. */
    void setWallClock (std::function<juce::int64()> clock);

    /** The high-resolution millisecond counter (by default juce::Time::getMillisecondCounterHiRes). */
    double millisecondCounterHiRes();

    /** Replaces the source of millisecondCounterHiRes; an empty function restores the default. */
    void setHiResClock (std::function<double()> clock);
}
