#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Darkens the edges of the graph area: beyond 46 s from each edge the panel colour covers
    everything, fading out over 25 s inward (10 s at the top). The container sets it not to
    intercept clicks. Message thread. */
class GraphMask : public juce::Component
{
public:
    GraphMask();

    /** Message thread: rebuilds the four gradients for the new size and the GUI scale. */
    void resized() override;
    /** Message thread. */
    void paint (juce::Graphics& g) override;

    juce::ColourGradient left, top, right, bottom;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphMask)
};
