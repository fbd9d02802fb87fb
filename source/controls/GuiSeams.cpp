/*
 * Answers pointer and time queries from a replaceable function, or from JUCE while that function
 * is empty. Each of the three sources is held in its own static std::function, which the getter
 * reads and the setter overwrites, so a replacement stays in force until the next setter call.
 */
#include "GuiSeams.h"

namespace
{
    std::function<juce::Point<int>()>& pointerSource()
    {
        // Built on first use, so a call made during another file's static initialisation still
        // finds a valid, empty function.
        static std::function<juce::Point<int>()> source;
        return source;
    }

    std::function<juce::int64()>& wallClock()
    {
        static std::function<juce::int64()> clock;
        return clock;
    }

    std::function<double()>& hiResClock()
    {
        static std::function<double()> clock;
        return clock;
    }
}

namespace GuiSeams
{
    juce::Point<int> getPointerScreenPosition()
    {
        const auto& source = pointerSource();
        return source ? source() : juce::Desktop::getMousePosition();
    }

    void setPointerScreenPositionSource (std::function<juce::Point<int>()> source)
    {
        pointerSource() = std::move (source);
    }

    juce::int64 currentTimeMillis()
    {
        const auto& clock = wallClock();
        return clock ? clock() : juce::Time::currentTimeMillis();
    }

    void setWallClock (std::function<juce::int64()> clock)
    {
        wallClock() = std::move (clock);
    }

    double millisecondCounterHiRes()
    {
        const auto& clock = hiResClock();
        return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    }

    void setHiResClock (std::function<double()> clock)
    {
        hiResClock() = std::move (clock);
    }
}
