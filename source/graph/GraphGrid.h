#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graph/GraphScale.h"

#include <atomic>

/** What the graph's grid and its dB numbers share: the geometry the graph container lays out,
    the fade of the panel animation and the zoom floor and grid step they read at every paint.
    Neither answers a hit test, so clicks and the wheel reach what lies under them. Message
    thread (the fade is atomic because the animation writes it between paints). */
class GraphGridLayer : public juce::Component
{
public:
    /** zoomFloor, gridStep: the processor's, in dB; both must outlive this. */
    GraphGridLayer (const std::atomic<float>& zoomFloor, const std::atomic<float>& gridStep);

    /** Always false. */
    bool hitTest (int x, int y) override;

    /** The panel is open: false leaves the grid empty and the numbers in their right column. */
    bool shown = true;
    /** Opacity factor of the panel animation, 0 to 1. */
    std::atomic<float> fade { 1.0f };
    /** GUI scale s. */
    float scale = 1.0f;
    /** Far edge E of the box (320 s), its side L (300 s) and its margin m (20 s), in this
        component's coordinates: the box spans [m, E] both ways. */
    float farEdge = 320.0f;
    float side = 300.0f;
    float margin = 20.0f;

    const std::atomic<float>* zoom;
    const std::atomic<float>* step;

    /** Visits each grid level from 0 dB down to the floor as visit (dB, d), with d its
        distance from the floor, t (dB) L. */
    template <typename Visit>
    void forEachLevel (Visit&& visit) const
    {
        const float z = zoom->load();

        GraphScale::forEachGridLevel (z, step->load(), [&] (float dB)
                                      { visit (dB, GraphScale::boxFraction (dB, z) * side); });
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphGridLayer)
};

/** The graph's grid: a vertical and a horizontal line at every grid step strictly inside the
    box (neither the 0 dB line nor the floor line). */
class GraphWindow : public GraphGridLayer
{
public:
    using GraphGridLayer::GraphGridLayer;

    /** Message thread. */
    void paint (juce::Graphics& g) override;

    /** Visits the distance d from the floor of every line the grid draws. */
    template <typename Visit>
    void forEachLine (Visit&& visit) const
    {
        forEachLevel ([&] (float, float d)
                      {
            if (d > 0.0f && d < side)
                visit (d); });
    }

    /** 0.5 at construction, 0.15 s after layout. */
    float lineWidth = 0.5f;
};

/** The graph's dB numbers: a row above the box (only while shown) and a column at the
    component's right edge (always, so it follows the panel while it narrows). */
class GraphTextRuller : public GraphGridLayer
{
public:
    using GraphGridLayer::GraphGridLayer;

    /** Message thread. */
    void paint (juce::Graphics& g) override;

    /** Visits every number the ruler draws as visit (text, box, topRow): the text centred in
        the box, the top row faded with the panel. */
    void forEachNumber (const std::function<void (const juce::String&, juce::Rectangle<float>, bool)>& visit) const;

    juce::Colour colour { 0xffffffd2 };
};
