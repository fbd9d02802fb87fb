#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/TransferCurve.h"
#include "processor/ListenerConversions.h"

#include <vector>

namespace GraphTest
{
    /** The points of a path in order (the start of each sub-path included). */
    inline std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (path);

        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });

        return points;
    }

    /** A curve with the given settings, derived as its owner derives them. */
    inline void setCurve (TransferCurve& curve, float thresholdDb, float ratio, float knee = 0.0f)
    {
        curve.setThreshold (normalisedThreshold (thresholdDb));
        curve.setRatio (ratio);
        curve.setKnee (knee);
        curve.applyPendingSettings();
    }
}
