#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

struct TransferCurve;

/** The transfer curve: output level against input level from the zoom floor to 0 dB, drawn in
    a square box of side `side` (input left to right, output bottom to top). It lies under the
    graph container and handles no mouse events of its own. Message thread. */
class GraphRepresentation : public juce::Component
{
public:
    /** curve: the graph's curve; zoomFloor: the zoom floor in dB. Both must outlive this. */
    GraphRepresentation (TransferCurve& curve, const std::atomic<float>& zoomFloor);

    /** Message thread: rebuilds the path first when dirty is set. */
    void paint (juce::Graphics& g) override;

    /** Rebuilds the path from the curve and the zoom floor (the curve's pending settings taken
        over first). Message thread. */
    void rebuildCurvePath();

    /** The most points the sweep adds after its start: about 401 are swept. */
    static constexpr int maxCurvePoints = 402;

    TransferCurve* curve;
    /** The curve's path, in the box's coordinates. */
    juce::Path path;
    /** 0xffffe700 while the plug-in is on, 0x66ffe700 while it is off. */
    juce::Colour colour { 0xffffe700 };
    /** Raised by whoever changes what the curve shows; the next paint rebuilds the path. */
    std::atomic<bool> dirty { true };
    const std::atomic<float>* zoom;
    /** 3 px thick at scale 1; the layout gives it 3 s. */
    juce::PathStrokeType stroke { 3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    /** The box's side L in pixels: 300 s. */
    float side = 300.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphRepresentation)
};
