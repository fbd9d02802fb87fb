/*
 * Feeds a QorAudioVisualiser by hand and compares its histories, paths and pixels with worked-out
 * numbers. Frames go from the processor's MeterFeed through consumePendingFrames into the input,
 * output and gain histories, from which the paths are rebuilt and then painted. Most tests share a
 * fixture with a fixed clock, so the test itself decides how many frames are due. Expected heights
 * use one scale on which 0 dB is 1 and -90 dB is 0.
 */
#include <gtest/gtest.h>

#include "graph/QorAudioVisualiser.h"
#include "gui/GuiTestSupport.h"
#include "processor/Constants.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Members are destroyed in reverse order: the history goes before the processor it was built
    // on, and the clock outlasts both. The clock reads 1000 ms before the history exists, which is
    // the time base for the vblank calls.
    struct HistoryFixture
    {
        HistoryFixture()
        {
            history = std::make_unique<QorAudioVisualiser> (processor());
            history->setBounds (0, 0, 300, 300);
            history->setVisible (true);
        }

        QorWrenAudioProcessor& processor() { return *fixture.processor; }
        MeterFeed& feed() { return processor().meterFeed; }

        // Repeats one point for a whole frame length, which leaves one more pending frame in the
        // feed; a shorter run would leave the frame incomplete.
        void pushFrame (const MeterPoint& point)
        {
            for (int i = 0; i < meterFrameLength (48000.0); ++i)
                feed().pushHistoryPoint (point, 48000.0);
        }

        GuiTest::ScopedHiResClock clock { 1000.0 };
        ProcessorFixture fixture;
        std::unique_ptr<QorAudioVisualiser> history;
    };

    struct Vertex
    {
        int type;
        float x, y;
    };

    // Keeps the first coordinate pair of an element, which is the whole position of a move or a
    // line. A closing element has no position of its own, so its type is what counts.
    std::vector<Vertex> vertices (const juce::Path& path)
    {
        std::vector<Vertex> result;
        for (juce::Path::Iterator it (path); it.next();)
            result.push_back ({ (int) it.elementType, it.x1, it.y1 });
        return result;
    }

    /** y of a history value at range -24 in a 300 high component. */
    float pixelY (float h) { return (1.0f - h) * 300.0f / (1.0f - (-90.0f + 24.0f) / -90.0f); }
}

TEST (QorAudioVisualiser, HistoryScaleAndTheConversionOfFrames)
{
    // 0.5 is -6.02 dB and the scale is 1 + dB / 90, so the level is 1 - 0.0669 = 0.9331.
    EXPECT_NEAR (QorAudioVisualiser::historyLevel (0.5f), 0.9331f, 1e-4f);
    EXPECT_FLOAT_EQ (QorAudioVisualiser::historyLevel (1.0f), 1.0f);
    // 10^-4.5 is -90 dB, the zero of the scale. 3.1e-5 lies just below it and must give exactly 0,
    // not a small negative level.
    EXPECT_NEAR (QorAudioVisualiser::historyLevel (std::pow (10.0f, -4.5f)), 0.0f, 1e-5f);
    EXPECT_EQ (QorAudioVisualiser::historyLevel (3.1e-5f), 0.0f);
    EXPECT_TRUE (std::isfinite (QorAudioVisualiser::historyLevel (std::numeric_limits<float>::infinity())));

    HistoryFixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // The third value of a point is the gain. Consuming after each push keeps the order, so the
    // first point ends up four places behind the newest.
    for (const auto& point : { MeterPoint { 0.5f, 1.0f, 1.0f }, MeterPoint { 1.0e-10f, 0.25f, 2.0f },
                               MeterPoint { 0.0f, 0.0f, 1.0e-6f }, MeterPoint { inf, inf, nan }, MeterPoint { 0.1f, 0.1f, 0.5f } })
    {
        f.pushFrame (point);
        f.history->consumePendingFrames (1.0);
    }

    const auto& h = *f.history;
    // Counts back from the newest entry: 0 is the last point pushed, 4 the first of the five.
    const auto last = [] (const auto& history, int back)
    { return history[(size_t) (QorAudioVisualiser::historyLength - 1 - back)]; };

    EXPECT_NEAR (last (h.inputHistory, 4), 0.9331f, 1e-4f);
    EXPECT_EQ (last (h.inputHistory, 3), 0.0f) << "at or below the silence floor";
    EXPECT_EQ (last (h.gainHistory, 3), 1.0f) << "a gain of 1 or more";
    EXPECT_EQ (last (h.gainHistory, 2), 0.0f) << "a gain below 3.2e-5";
    EXPECT_TRUE (std::isfinite (last (h.inputHistory, 1)));
    // The NaN gain of the fourth point must come out as unity, because a NaN stored here would
    // carry on into the path coordinates.
    EXPECT_EQ (last (h.gainHistory, 1), 1.0f);
    EXPECT_NEAR (last (h.gainHistory, 0), QorAudioVisualiser::historyLevel (0.5f), 1e-6f);
    EXPECT_EQ (h.inputHistory.front(), 0.0f) << "older points are still the empty picture";

    for (const auto& path : { &h.inputPath, &h.outputPath, &h.gainPath })
        for (const auto& v : vertices (*path))
            EXPECT_TRUE (std::isfinite (v.x) && std::isfinite (v.y));
}

TEST (QorAudioVisualiser, EveryDueFrameIsTakenAndTheFractionCarried)
{
    HistoryFixture f;
    for (int n = 0; n < 3; ++n)
        f.pushFrame ({ 0.5f, 0.5f, 0.5f });

    // 10 ms after the clock's 1000 no frame is taken, and the time base stays put; had it moved,
    // the next call would count 25 ms instead of 35.
    f.history->handleVBlank (1010.0);
    EXPECT_EQ (f.feed().getHistoryFifo().getPendingFrames(), 3) << "within the 15 ms gate";

    // 35 ms at 60 frames per second are 2.1 frames: two are taken and 0.1 is carried.
    f.history->handleVBlank (1035.0);
    EXPECT_EQ (f.feed().getHistoryFifo().getPendingFrames(), 1);
    EXPECT_NEAR (f.history->framePacer.getCarriedFraction(), 0.1, 1e-9);

    // 0.1 + 0.3 = 0.4 rounds to no frame. Adding 1.2 gives 1.6, which rounds to two and leaves
    // -0.4. One pending frame was left, so the second is filled with silence.
    f.history->consumePendingFrames (0.3);
    f.history->consumePendingFrames (1.2);
    EXPECT_EQ (f.feed().getHistoryFifo().getPendingFrames(), 0);
    EXPECT_NEAR (f.history->framePacer.getCarriedFraction(), -0.4, 1e-9);

    // With the audio stopped the picture keeps scrolling with silence and unity gain.
    EXPECT_NEAR (f.history->inputHistory.back(), 0.0f, 0.0f);
    EXPECT_EQ (f.history->gainHistory.back(), 1.0f);
    // Behind the silent entry comes the third pushed frame, so third from the end is the second
    // one.
    EXPECT_NEAR (f.history->inputHistory[QorAudioVisualiser::historyLength - 3], 0.9331f, 1e-4f);
}

TEST (QorAudioVisualiser, PathVerticesFromTheOldestToTheNewestPoint)
{
    HistoryFixture f;
    auto& h = *f.history;
    // With the identity transform, x is the history index and y the level itself, so vertices can
    // be compared exactly.
    h.pathTransform = {};

    for (int k = 0; k < QorAudioVisualiser::historyLength; ++k)
    {
        h.inputHistory[(size_t) k] = (float) k / 400.0f;
        h.outputHistory[(size_t) k] = 0.5f;
        h.gainHistory[(size_t) k] = 1.0f - (float) k / 1000.0f;
    }

    h.rebuildPaths();

    const auto area = vertices (h.inputPath);
    // One lead-in vertex, 200 history points, one lead-out, two bottom corners and the closing
    // element make 205.
    ASSERT_EQ (area.size(), 205u);
    EXPECT_EQ (area[0].type, juce::Path::Iterator::startNewSubPath);
    EXPECT_EQ (area[0].x, -2.0f);
    EXPECT_EQ (area[0].y, 0.0f);
    EXPECT_EQ (area[1].x, 0.0f);

    for (int k = 1; k < QorAudioVisualiser::historyLength; ++k)
    {
        EXPECT_EQ (area[(size_t) k + 1].type, juce::Path::Iterator::lineTo);
        EXPECT_EQ (area[(size_t) k + 1].x, (float) k);
        EXPECT_EQ (area[(size_t) k + 1].y, (float) k / 400.0f);
    }

    // The last value, 199 / 400, is held out to x 202, past the newest point at 199, before the
    // outline drops to -0.2.
    EXPECT_EQ (area[201].x, 202.0f);
    EXPECT_EQ (area[201].y, 199.0f / 400.0f);
    EXPECT_EQ (area[202].x, 202.0f);
    EXPECT_EQ (area[202].y, -0.2f);
    EXPECT_EQ (area[203].x, -2.0f);
    EXPECT_EQ (area[203].y, -0.2f);
    EXPECT_EQ (area[204].type, juce::Path::Iterator::closePath);
    EXPECT_EQ (vertices (h.outputPath).size(), 205u);

    const auto line = vertices (h.gainPath);
    // The gain is an open line: one vertex per history point, with no side vertices and no closing
    // element.
    ASSERT_EQ (line.size(), 200u);
    EXPECT_EQ (line.front().type, juce::Path::Iterator::startNewSubPath);
    EXPECT_EQ (line.front().y, 1.0f);
    EXPECT_EQ (line.back().x, 199.0f);
    EXPECT_EQ (line.back().type, juce::Path::Iterator::lineTo);
}

TEST (QorAudioVisualiser, TheTransformPutsZeroDecibelsOnTopAndTheRangeFloorAtTheBottom)
{
    GuiTest::ScopedGuiScale scale (2.0f);
    HistoryFixture f;
    auto& h = *f.history;
    h.resized();
    EXPECT_EQ (h.scale, 2.0f);

    f.pushFrame ({ 0.5f, 0.5f, 0.5f });
    h.consumePendingFrames (1.0);

    const auto area = vertices (h.inputPath);
    // A -24 dB floor shows the top 24 / 90 = 0.2667 of the scale, so the level 0.9331 lies 0.0669
    // / 0.2667 = 0.2509 of the height below the top.
    EXPECT_NEAR (area[200].y, 0.2509f * 300.0f, 0.05f);
    // 300 pixels for 200 points make 1.5 pixels per point, which also puts the lead-in vertex at
    // -2 * 1.5 = -3.
    EXPECT_NEAR (area[200].x, 199.0f * 1.5f, 1e-3f);
    EXPECT_NEAR (area[0].x, -3.0f, 1e-4f);
    EXPECT_NEAR (area[202].y, pixelY (-0.2f), 1e-2f);
    EXPECT_GT (pixelY (QorAudioVisualiser::historyLevel (std::pow (10.0f, -30.0f / 20.0f))), 300.0f) << "-30 dB is below the bottom";
    EXPECT_NEAR (vertices (h.gainPath).front().y, 0.0f, 1e-4f) << "unity gain along the top edge";

    // A new range moves the picture only when the next frame rebuilds the paths.
    f.processor().graphZoomFloor = -48.0f;
    h.resized();
    EXPECT_NEAR (vertices (h.inputPath)[200].y, 0.2509f * 300.0f, 0.05f);

    // No frame is pending, so a silent one is appended and the 0.5 point moves from vertex 200 to
    // 199. With the -48 dB floor it lies at 0.0669 / 0.5333 * 300, about 37.6.
    h.consumePendingFrames (1.0);
    const float atMinus48 = (1.0f - QorAudioVisualiser::historyLevel (0.5f)) * 300.0f / (48.0f / 90.0f);
    EXPECT_NEAR (vertices (h.inputPath)[199].y, atMinus48, 0.05f);
}

TEST (QorAudioVisualiser, HidingStopsTheFeedAndShowingStartsFromAnEmptyPicture)
{
    HistoryFixture f;
    auto& h = *f.history;
    auto& p = f.processor();

    EXPECT_EQ (p.levelHistory.load(), &h);
    EXPECT_TRUE (p.levelHistoryEnabled.load());
    EXPECT_FALSE (h.vblank.isEmpty());
    EXPECT_TRUE (h.isOpaque());

    f.pushFrame ({ 0.5f, 0.5f, 0.5f });
    h.consumePendingFrames (1.0);

    // Shown again while attached: nothing changes.
    h.visibilityChanged();
    EXPECT_NEAR (h.inputHistory.back(), 0.9331f, 1e-4f);

    h.setVisible (false);
    EXPECT_FALSE (p.levelHistoryEnabled.load());
    EXPECT_TRUE (h.vblank.isEmpty());

    // This frame arrives while the component is hidden; showing it again must discard the frame
    // rather than draw it.
    f.pushFrame ({ 0.5f, 0.5f, 0.5f });
    h.setVisible (true);
    EXPECT_TRUE (p.levelHistoryEnabled.load());
    EXPECT_EQ (h.inputHistory.back(), 0.0f);
    EXPECT_EQ (h.gainHistory.back(), 1.0f);
    EXPECT_TRUE (h.inputPath.isEmpty());
    EXPECT_EQ (f.feed().getHistoryFifo().getPendingFrames(), 0);
    EXPECT_EQ (h.framePacer.getCarriedFraction(), 0.0);
    // Pacing restarts at the clock's present time, so time spent hidden does not count as frames
    // due.
    EXPECT_EQ (h.framePacer.getLastConsumption(), 1000.0);
}

TEST (QorAudioVisualiser, OnlyTheFirstHistoryRegistersAndEachClearsOnlyItself)
{
    ProcessorFixture fixture;
    auto& p = *fixture.processor;

    auto first = std::make_unique<QorAudioVisualiser> (p);
    {
        // Built while the first is registered, the second must neither replace it nor, when
        // destroyed at the end of this block, clear its pointer.
        QorAudioVisualiser second (p);
        EXPECT_EQ (p.levelHistory.load(), first.get());
    }
    EXPECT_EQ (p.levelHistory.load(), first.get());

    first->setVisible (true);
    first.reset();
    EXPECT_EQ (p.levelHistory.load(), nullptr);
    EXPECT_FALSE (p.levelHistoryEnabled.load());
}

TEST (QorAudioVisualiser, ConsumingAndRebuildingAllocatesNothing)
{
    HistoryFixture f;
    f.history->resized();
    // A first frame before the counting starts lets the paths grow to their full size, so the
    // scope sees just the steady state.
    f.pushFrame ({ 0.5f, 0.5f, 0.5f });
    f.history->consumePendingFrames (1.0);

    AllocationCounter::Scope scope;
    for (int n = 0; n < 10; ++n)
    {
        f.pushFrame ({ 0.25f, 0.5f, 0.5f });
        f.history->consumePendingFrames (1.0);
    }
    // Far more frames than the 200 history entries: catching up after a long pause must not
    // allocate either.
    f.history->consumePendingFrames (1000.0);
    EXPECT_EQ (scope.count(), 0u);
}

TEST (QorAudioVisualiser, PaintsTheBackgroundAreasAndTheGainLine)
{
    HistoryFixture f;
    f.history->resized();

    // Fills the whole history, so that column 150 shows pushed values and not the initial silence
    // and unity gain.
    for (int n = 0; n < QorAudioVisualiser::historyLength; ++n)
    {
        f.pushFrame ({ 0.5f, 0.5f, 0.25f });
        f.history->consumePendingFrames (1.0);
    }

    const auto image = GuiTest::paintComponent (*f.history);
    const int gainY = (int) pixelY (QorAudioVisualiser::historyLevel (0.25f)); // 150.5: the row under the line's centre
    GuiTest::expectPixelNear (image, 150, gainY, juce::Colour (0xffff6545), 40);
    // The level areas begin at about y 75, the height of 0.5, so row 20 is bare background and row
    // 200 lies inside them.
    GuiTest::expectPixelNear (image, 150, 20, darkColour);
    EXPECT_NE (image.getPixelAt (150, 200), darkColour) << "inside the level areas";
}
