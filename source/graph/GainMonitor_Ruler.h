#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The ticks behind one meter column: one per grid step from 0 dB down to the range floor, faded
    towards the column's sides (and between the two bars of a stereo column). Message thread. */
class GainMonitor_Ruler : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    /** The processor's graphZoomFloor, graphGridStep and mainChannelCount; they must outlive the
        ruler and are read on the message thread. */
    GainMonitor_Ruler (const std::atomic<float>* range, const std::atomic<float>* gridStep,
                       const std::atomic<int>& channelCount);

    /** Places the ruler (component coordinates of the meters) for the current GUI scale and takes
        the processor's current channel count for its gradient. Message thread. */
    void setBoundsScaled (const float& x, const float& y, const float& width, const float& height);

    /** Message thread. */
    void paint (juce::Graphics& g) override;

    /** Horizontal fill of the ticks, strongest behind the bars. */
    juce::ColourGradient gradient;
    /** Height given less the scale, pixels. */
    float usableHeight = 0.0f;
    float tickThickness = 0.15f;
    /** y of the range floor's tick; 0 dB lies usableHeight above it. */
    float zeroReference = 300.0f;
    /** The range floor and the grid step, dB. */
    const std::atomic<float>* range;
    const std::atomic<float>* gridStep;
    /** The channel count of the last layout. */
    int channelCount;
    /** GUI scale of the last layout. */
    float scale = 1.0f;

private:
    const std::atomic<int>& processorChannelCount;
    /** The ticks of the last paint, kept so that painting reuses its storage. */
    juce::Path ticks;
};
