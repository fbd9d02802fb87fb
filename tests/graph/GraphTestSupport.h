#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/MySlider.h"
#include "engine/TransferCurve.h"
#include "graph/GraphGrid.h"
#include "graph/GraphHandles.h"
#include "graph/GraphRepresentation.h"
#include "graph/ThresholdMonitorThumb.h"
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

    /** A slider of the base kind, with a range, that counts the gestures it opens and closes. */
    struct TestSlider : MySlider
    {
        TestSlider (double low, double high, double interval, double value)
        {
            setRange (low, high, interval);
            setValue (value, juce::dontSendNotification);
            onGestureBegin = [this]
            { ++begun; };
            onGestureEnd = [this]
            { ++ended; };
        }

        void setBoundsScaled (const float& x, const float& y, const float& w, const float& h) override
        {
            setBounds ((int) x, (int) y, (int) w, (int) h);
        }

        int begun = 0, ended = 0;
    };

    /** The graph as the editor's control aggregate builds it, on two plain curves, laid out with
        the panel open at GUI scale s (the container at the origin). */
    struct GraphRig
    {
        explicit GraphRig (float s = 1.0f, float zoomFloor = -24.0f, float thresholdDb = -12.0f)
            : zoom (zoomFloor)
        {
            setCurve (graphCurve, thresholdDb, 4.0f);
            setCurve (dspCurve, thresholdDb, 4.0f);
            thresholdControl.setValue (thresholdDb, juce::dontSendNotification);
            marker.setSize (20, 303);
            marker.span = 301.0f;
            marker.top = 1.0f;
            layOut (s);
        }

        void layOut (float s)
        {
            view.side = 300.0f * s;
            view.setBounds ((int) (45 * s), (int) (45 * s), (int) (300 * s), (int) (300 * s));
            handles.setGraphBounds (0.0f, 0.0f, 320.0f * s, s);
        }

        ThresholdHandle& handle() { return handles.thresholdHandle; }

        TransferCurve graphCurve, dspCurve;
        std::atomic<float> zoom, step { 3.0f };
        TestSlider thresholdControl { -60.0, 0.0, 0.01, -12.0 };
        TestSlider ratioControl { 0.0, 8.0, 0.01, 4.0 };
        TestSlider kneeControl { 0.0, 1.92, 0.01, 0.0 };
        GraphRepresentation view { graphCurve, zoom };
        ThresholdMonitorThumb marker { thresholdControl, zoom };
        GraphWindow grid { zoom, step };
        GraphTextRuller numbers { zoom, step };
        GraphHandles handles { graphCurve, dspCurve, view, marker, grid, numbers,
                               ratioControl, kneeControl, thresholdControl, zoom };
    };
}
