#include <benchmark/benchmark.h>

#include "controls/GuiScale.h"
#include "graph/GainMonitors.h"
#include "graph/QorAudioVisualiser.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <vector>

// One display frame of the editor's meters and level history at GUI scale 2, stereo: the frame
// the engine closed is consumed, the bars and the history's paths are rebuilt, and both
// components are painted into images of their size. The producer's work (one frame of points per
// channel into the feed) runs in the loop too and is a small share of it. Argument: both
// components (0), the meters alone (1), the history alone (2).
static void BM_MeterDisplayFrame (benchmark::State& state)
{
    const bool withMeters = state.range (0) != 2;
    const bool withHistory = state.range (0) != 1;

    auto& guiScale = getGuiScale();
    const float previousScale = guiScale.scale;
    guiScale.scale = 2.0f;
    const float s = guiScale.scale;

    QorWrenAudioProcessor processor;
    processor.mainChannelCount = 2;
    processor.graphGridStep = 3.0f;

    GainMonitors meters (processor);
    meters.levelGradient = juce::ColourGradient (accentColour, 0.0f, 6.0f * s, juce::Colour (0xbf559851), 0.0f,
                                                 -228.0f / (-24.0f * 0.33333331f) * 6.0f * s, false);
    meters.levelGradient.addColour (0.5, juce::Colour (0xffffe700));
    meters.setMeterBounds (822.0f * s, 78.0f * s, 100.0f * s, 301.0f * s);

    QorAudioVisualiser history (processor);
    history.setBounds (0, 0, (int) (300.0f * s), (int) (300.0f * s));
    history.setVisible (true);
    meters.setVisible (true);

    auto& feed = processor.meterFeed;
    const int frameLength = meterFrameLength (48000.0);
    std::vector<MeterPoint> points ((size_t) frameLength);

    juce::Image meterImage (juce::Image::ARGB, meters.getWidth(), meters.getHeight(), true);
    juce::Image historyImage (juce::Image::ARGB, history.getWidth(), history.getHeight(), true);

    double now = 1000.0;
    int frame = 0;

    const auto displayFrame = [&]
    {
        // A level that wanders over the whole range, so the paths are never flat.
        const float level = 0.5f + 0.45f * std::sin ((float) frame * 0.07f);
        for (auto& p : points)
            p = { level, level * 0.7f, 1.0f - level * 0.6f };
        ++frame;

        for (int c = 0; c < 2; ++c)
            feed.getMeterFifo (c).push (points.data(), frameLength, frameLength);
        feed.getHistoryFifo().push (points.data(), frameLength, frameLength);

        now += MeterFramePacer::frameMs;
        if (withMeters)
        {
            meters.handleVBlank (now);
            juce::Graphics g (meterImage);
            meters.paintEntireComponent (g, false);
        }

        if (withHistory)
        {
            history.handleVBlank (now);
            juce::Graphics g (historyImage);
            history.paintEntireComponent (g, false);
        }
    };

    for (int n = 0; n < QorAudioVisualiser::historyLength; ++n)
        displayFrame();

    for (auto _ : state)
    {
        displayFrame();
        benchmark::DoNotOptimize (meterImage.getPixelAt (10, 10));
        benchmark::DoNotOptimize (historyImage.getPixelAt (10, 10));
    }

    guiScale.scale = previousScale;
}

BENCHMARK (BM_MeterDisplayFrame)->Arg (0)->Arg (1)->Arg (2)->ArgName ("both0_meters1_history2")->Unit (benchmark::kMicrosecond);
