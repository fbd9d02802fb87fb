#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graph/GraphMask.h"
#include "graph/KneeHandle.h"
#include "graph/RatioHandleLines.h"
#include "graph/ThresholdHandle.h"

#include <atomic>

class GraphRepresentation;
class GraphWindow;
class GraphTextRuller;
class ThresholdMonitorThumb;
class MySlider;

/** The graph's interactive layer: it owns the threshold, ratio and knee handles and the edge
    mask, hosts the grid and the dB numbers, lays them all out for the GUI scale and the graph
    panel's width, fades them together and re-places a handle when its control changed
    elsewhere. Inside its hit area it swallows every pointer event no handle takes, the wheel
    included. Message thread. */
class GraphHandles : public juce::Component
{
public:
    /** Everything passed must outlive the container. */
    GraphHandles (TransferCurve& graphCurve, TransferCurve& dspCurve, GraphRepresentation& curveView,
                  ThresholdMonitorThumb& thresholdMarker, GraphWindow& grid, GraphTextRuller& numbers,
                  MySlider& ratioControl, MySlider& kneeControl, MySlider& thresholdControl,
                  const std::atomic<float>& zoomFloor);

    /** Lays out the container at (x, y) for the panel width w and the GUI scale s. With the panel
        open every child is laid out; while it is closed or animating only the grid, the numbers
        and the container follow the width. Message thread. */
    void setGraphBounds (const float& x, const float& y, const float& w, const float& s);

    /** Fades the handles, the grid and the numbers together. Message thread. */
    void setGraphAlpha (const float& alpha);

    /** Re-places what a control change moved: 0 the threshold, 1 the knee, 2 the ratio; other
        values do nothing. Message thread. */
    void updateHandle (int which);

    /** True inside the hit area. */
    bool hitTest (int x, int y) override;
    /** Swallowed: a wheel over the empty graph neither changes a value nor scrolls behind it. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float) override;

    /** Whether the handles are currently shown (the panel animation reads and writes it). */
    bool handlesShown = true;
    float farEdge = 345.0f;
    TransferCurve* curve;
    GraphRepresentation* curveView;
    GraphWindow* grid;
    GraphTextRuller* numbers;

    /** The ratio line's angle, shared by the ratio lines and the knee handle; and the ratio
        lines' wheel flag. */
    float ratioAngle = 0.0f;
    bool ratioWheeling = false;

    RatioHandleLines ratioLines;
    KneeHandle kneeHandle;
    ThresholdHandle thresholdHandle;
    GraphMask mask;

    juce::Rectangle<int> hitArea;
    float box = 300.0f;
    float margin = 45.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphHandles)
};
