/*
 * Checks that no zoom floor, however odd, makes the graph draw an unbounded or non-finite path.
 * The first test covers the clamp alone; the second writes each floor as text into a saved plugin
 * state, restores it, stores it through the clamp and rebuilds the curve. Alongside, a second
 * view, a grid and a number layer read the same floor unclamped from their own atomic, so the
 * drawing code is tested without the clamp's help.
 */
#include <gtest/gtest.h>

#include "graph/GraphTestSupport.h"

#include "graph/GraphGrid.h"
#include "graph/GraphRepresentation.h"
#include "graph/GraphScale.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>

TEST (GraphZoom, FloorIsClampedToItsRangeAndNaNGivesTheDefault)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> cases {
        { -24.0f, -24.0f },
        { -90.0f, -90.0f },
        { -6.0f, -6.0f },
        { -91.0f, -90.0f },
        { -5.5f, -6.0f },
        { 0.0f, -6.0f },
        { 1000.0f, -6.0f },
        { -1e30f, -90.0f },
        { inf, -6.0f },
        { -inf, -90.0f },
        { std::numeric_limits<float>::quiet_NaN(), -24.0f },
    };

    // Zero lies outside the allowed range of -90 to -6, so a first store that wrote nothing would
    // fail.
    std::atomic<float> floor { 0.0f };

    for (const auto& [given, stored] : cases)
    {
        GraphScale::storeZoomFloor (floor, given);
        EXPECT_EQ (floor.load(), stored) << given;
    }
}

namespace
{
    // Works on a copy, so the saved state can serve every text in turn. The floor stays a string,
    // which lets words such as "nan" reach the restore code unchanged.
    juce::MemoryBlock blobWithZoom (const juce::XmlElement& state, const juce::String& zoomText)
    {
        juce::XmlElement copy (state);
        copy.setAttribute (StateIDs::fZoomID, zoomText);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (copy, blob);
        return blob;
    }

    // What the graph may draw: the start, at most the sweep's points, all finite.
    void expectBoundedPath (const juce::Path& path)
    {
        const auto points = GraphTest::pathPoints (path);
        // An ASSERT in a helper leaves only the helper; the calling loop goes on with the next
        // step.
        ASSERT_GE (points.size(), 1u);
        ASSERT_LE (points.size(), 1u + (size_t) GraphRepresentation::maxCurvePoints);

        for (const auto& p : points)
            ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
    }
}

// Every zoom floor a restored state or preset can carry reaches the graph's drawing as the
// editor's zoom listener passes it on: stored through the clamp, and also, as a second line of
// defence, read raw. Each rebuild ends with a bounded, finite path.
TEST (GraphZoom, EveryFloorARestoredStateCarriesGivesABoundedCurveAndGrid)
{
    QorWrenAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (state, nullptr);

    // The threshold of -30 dB lies inside the clamp's range, so some of the floors fall above it
    // and others below.
    GraphTest::setCurve (processor.graphCurve, -30.0f, -1.0f, 1.0f);
    std::atomic<float> rawFloor { -24.0f }, gridStep { 1.0f };
    GraphRepresentation clampedView (processor.graphCurve, processor.graphZoomFloor);
    GraphRepresentation rawView (processor.graphCurve, rawFloor);
    GraphWindow rawGrid (rawFloor, gridStep);
    GraphTextRuller rawNumbers (rawFloor, gridStep);

    std::vector<juce::String> texts;
    for (int i = -2000; i <= 2000; ++i)
        texts.push_back (juce::String (i * 0.5, 1));
    // With the 4001 steps from -1000.0 to 1000.0 these are the texts that are not ordinary numbers
    // or, like 1e40, fit a double but not a float.
    for (const char* odd : { "nan", "-nan", "inf", "-inf", "1e40", "-1e40" })
        texts.push_back (odd);

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.toStdString());
        const auto blob = blobWithZoom (*state, text);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        const float restored = (float) (double) processor.valueTreeState.state.getProperty (StateIDs::fZoomID);
        GraphScale::storeZoomFloor (processor.graphZoomFloor, restored);
        const float z = processor.graphZoomFloor.load();
        // NaN fails both comparisons, so this also proves that the stored floor is a number.
        ASSERT_TRUE (z >= -90.0f && z <= -6.0f);
        clampedView.rebuildCurvePath();
        expectBoundedPath (clampedView.path);
        // A path holding just its start point would pass the bounded check, so the clamped view
        // must also have some width.
        ASSERT_GT (clampedView.path.getBounds().getWidth(), 0.0f);

        rawFloor = (float) text.getDoubleValue();
        rawView.rebuildCurvePath();
        expectBoundedPath (rawView.path);

        int lines = 0, numbers = 0;
        rawGrid.forEachLine ([&] (float)
                             { ++lines; });
        rawNumbers.forEachNumber ([&] (const juce::String&, juce::Rectangle<float>, bool)
                                  { ++numbers; });
        // The limit is a constant, so the number of lines must not grow with the floor, be it
        // -1000 or infinite.
        ASSERT_LE (lines, GraphScale::maxGridLevels);
        ASSERT_LE (numbers, 2 * GraphScale::maxGridLevels);
    }

    // The raw values also meet NaN and both infinities as floats.
    for (float raw : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        rawFloor = raw;
        rawView.rebuildCurvePath();
        expectBoundedPath (rawView.path);
        GraphScale::storeZoomFloor (processor.graphZoomFloor, raw);
        clampedView.rebuildCurvePath();
        expectBoundedPath (clampedView.path);
    }
}
