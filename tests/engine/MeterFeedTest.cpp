#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/MeterFeed.h"

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    void expectPoint (const MeterPoint& p, float input, float output, float gain)
    {
        EXPECT_FLOAT_EQ (p.input, input);
        EXPECT_FLOAT_EQ (p.output, output);
        EXPECT_FLOAT_EQ (p.gain, gain);
    }

    /** Frame n carries the value n + 1 in its levels and 1 / (n + 2) as its gain. */
    MeterPoint pointOfFrame (int n)
    {
        const float v = (float) (n + 1);
        return { v, v, 1.0f / (v + 1.0f) };
    }

    void pushFrames (MeterFrameFifo& fifo, int frames, int frameLength, int first = 0)
    {
        for (int n = first; n < first + frames; ++n)
            for (int i = 0; i < frameLength; ++i)
                fifo.push (pointOfFrame (n), frameLength);
    }
}

TEST (MeterFeed, FrameLengthIsSixtiethOfASecondRoundedToEven)
{
    EXPECT_EQ (meterFrameLength (48000.0), 800);
    EXPECT_EQ (meterFrameLength (44100.0), 735);
    EXPECT_EQ (meterFrameLength (96000.0), 1600);
    EXPECT_EQ (meterFrameLength (0.0), 1);
}

TEST (MeterFeed, AFrameClosesAfterItsLengthOfPointsAtEachRate)
{
    for (const auto& [rate, length] : { std::pair { 48000.0, 800 }, { 44100.0, 735 }, { 96000.0, 1600 } })
    {
        SCOPED_TRACE (rate);
        MeterFeed feed;
        auto& fifo = feed.getMeterFifo (1);

        for (int i = 0; i < length - 1; ++i)
            feed.pushMeterPoint (1, { 0.5f, 0.5f, 0.5f }, rate);
        EXPECT_EQ (fifo.getPendingFrames(), 0);

        feed.pushMeterPoint (1, { 0.5f, 0.5f, 0.5f }, rate);
        EXPECT_EQ (fifo.getPendingFrames(), 1);
        EXPECT_EQ (feed.getMeterFifo (0).getPendingFrames(), 0);

        // The next frame starts from the reset values.
        feed.pushMeterPoint (1, { 0.25f, 0.25f, 0.75f }, rate);
        for (int i = 1; i < length; ++i)
            feed.pushMeterPoint (1, { 0.0f, 0.0f, 1.0f }, rate);

        expectPoint (fifo.takeFrame(), 0.5f, 0.5f, 0.5f);
        expectPoint (fifo.takeFrame(), 0.25f, 0.25f, 0.75f);
    }
}

TEST (MeterFeed, AFrameHoldsTheLargestLevelsAndTheSmallestGainAndIgnoresNaN)
{
    MeterFrameFifo fifo (4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int length = 800;

    std::mt19937 random (7);
    std::uniform_real_distribution<float> level (0.0f, 0.5f), gain (0.5f, 1.0f);

    for (int i = 0; i < length; ++i)
    {
        if (i == 100)
            fifo.push ({ 0.9f, 0.1f, 0.8f }, length);
        else if (i == 200)
            fifo.push ({ 0.2f, 0.8f, 0.3f }, length);
        else if (i == 300)
            fifo.push ({ nan, nan, nan }, length);
        else
            fifo.push ({ level (random), level (random), gain (random) }, length);
    }

    ASSERT_EQ (fifo.getPendingFrames(), 1);
    expectPoint (fifo.takeFrame(), 0.9f, 0.8f, 0.3f);
}

// The routines hand their points over in runs, which the FIFO folds several at a time.
TEST (MeterFeed, PointsPushedInRunsCloseTheFramesOfPointsPushedOneByOne)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> level (0.0f, 2.0f), gain (0.0f, 1.0f), chance (0.0f, 1.0f);
    std::uniform_int_distribution<int> runLength (1, 70);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const auto randomPoint = [&]
    {
        MeterPoint p { level (random), level (random), gain (random) };

        for (float* lane : { &p.input, &p.output, &p.gain })
            if (chance (random) < 0.05f)
                *lane = nan;

        return p;
    };

    // Frame lengths shorter and longer than a run, and one that changes while a frame fills.
    for (const auto& lengths : { std::vector<int> { 5 }, std::vector<int> { 37 }, std::vector<int> { 800 }, std::vector<int> { 40, 9, 300 } })
    {
        SCOPED_TRACE (lengths.front());
        // The second pair takes two channels' runs against their points folded sample by sample.
        MeterFrameFifo runs (128), single (128), channelRuns (128), folded (128);
        std::vector<MeterPoint> points, others;

        for (const int frameLength : lengths)
            for (int pushed = 0; pushed < 2000;)
            {
                points.clear();
                others.clear();

                for (int i = runLength (random); i > 0; --i)
                {
                    points.push_back (randomPoint());
                    others.push_back (randomPoint());
                }

                const int count = (int) points.size();
                runs.push (points.data(), count, frameLength);
                channelRuns.push (points.data(), others.data(), count, frameLength);

                for (int i = 0; i < count; ++i)
                {
                    single.push (points[(size_t) i], frameLength);

                    MeterPoint both;
                    foldMeterPoint (both, points[(size_t) i]);
                    foldMeterPoint (both, others[(size_t) i]);
                    folded.push (both, frameLength);
                }

                pushed += count;
            }

        for (auto [actualFifo, expectedFifo] : { std::pair { &runs, &single }, std::pair { &channelRuns, &folded } })
        {
            ASSERT_EQ (actualFifo->getPendingFrames(), expectedFifo->getPendingFrames());
            ASSERT_GT (actualFifo->getPendingFrames(), 0);

            while (expectedFifo->getPendingFrames() > 0)
            {
                const auto expected = expectedFifo->takeFrame(), actual = actualFifo->takeFrame();
                ASSERT_EQ (actual.input, expected.input);
                ASSERT_EQ (actual.output, expected.output);
                ASSERT_EQ (actual.gain, expected.gain);
            }
        }
    }
}

TEST (MeterFeed, AnEmptyFifoReadsAsTheResetValues)
{
    MeterFrameFifo fifo (128);
    expectPoint (fifo.takeFrame(), 0.0f, 0.0f, 1.0f);

    // A partly filled frame is not visible before it closes.
    pushFrames (fifo, 1, 800);
    fifo.push ({ 0.7f, 0.7f, 0.1f }, 800);
    expectPoint (fifo.takeFrame(), 1.0f, 1.0f, 0.5f);
    expectPoint (fifo.takeFrame(), 0.0f, 0.0f, 1.0f);
}

TEST (MeterFeed, AStalledReaderFindsOnlyTheNewestFramesLessOne)
{
    MeterFeed feed;
    auto& meter = feed.getMeterFifo (0);
    auto& history = feed.getHistoryFifo();

    pushFrames (meter, 200, 8);
    pushFrames (history, 200, 8);

    EXPECT_EQ (meter.getPendingFrames(), 3);
    EXPECT_EQ (history.getPendingFrames(), 127);

    // The oldest frames were dropped: the meter keeps frames 197 to 199, the history 73 to 199.
    expectPoint (meter.takeFrame(), 198.0f, 198.0f, 1.0f / 199.0f);
    expectPoint (history.takeFrame(), 74.0f, 74.0f, 1.0f / 75.0f);
    EXPECT_EQ (history.getPendingFrames(), 126);
}

TEST (MeterFeed, AfterAStallTheMetersTakeOneFrameAndFoldTheSurplusIntoTheNext)
{
    MeterFeed feed;
    pushFrames (feed.getMeterFifo (0), 12, 8);
    pushFrames (feed.getHistoryFifo(), 12, 8);

    MeterFramePacer pacer;
    pacer.restart (1000.0);
    const int due = pacer.framesDueAt (1200.0);
    EXPECT_EQ (due, 12);

    // The meters show one frame and have nothing left queued; the two surplus frames are not
    // lost, the next take still shows their peak.
    expectPoint (feed.takeMeterFrame (0, due), 10.0f, 10.0f, 1.0f / 11.0f);
    EXPECT_EQ (feed.getMeterFifo (0).getPendingFrames(), 0);
    expectPoint (feed.takeMeterFrame (0, 1), 12.0f, 12.0f, 1.0f / 13.0f);
    expectPoint (feed.takeMeterFrame (0, 1), 0.0f, 0.0f, 1.0f);

    // The history takes every frame due.
    for (int n = 0; n < due; ++n)
        expectPoint (feed.takeHistoryFrame(), (float) (n + 1), (float) (n + 1), 1.0f / (float) (n + 2));
    expectPoint (feed.takeHistoryFrame(), 0.0f, 0.0f, 1.0f);
}

TEST (MeterFeed, ReadersResetWhenTheyBecomeVisible)
{
    MeterFeed feed;
    pushFrames (feed.getMeterFifo (1), 3, 8);
    pushFrames (feed.getHistoryFifo(), 3, 8);
    feed.takeMeterFrame (1, 3);

    feed.resetMeterReaders();
    feed.resetHistoryReader();

    EXPECT_EQ (feed.getMeterFifo (1).getPendingFrames(), 0);
    EXPECT_EQ (feed.getHistoryFifo().getPendingFrames(), 0);
    expectPoint (feed.takeMeterFrame (1, 1), 0.0f, 0.0f, 1.0f);
}

TEST (MeterFeed, ThePacerTakesWholeFramesAndCarriesTheFraction)
{
    MeterFramePacer pacer;
    pacer.restart (0.0);

    // 10 ms after the last consumption: nothing, and the time still counts toward the next one.
    EXPECT_EQ (pacer.framesDueAt (10.0), 0);
    EXPECT_EQ (pacer.getLastConsumption(), 0.0);

    // 35 ms: 2.1 frames, 2 taken, 0.1 carried.
    EXPECT_EQ (pacer.framesDueAt (35.0), 2);
    EXPECT_NEAR (pacer.getCarriedFraction(), 0.1, 1e-9);

    // With 0.4 carried, 20 ms (1.2 frames) make 1.6: 2 taken, -0.4 carried.
    pacer.restart (100.0);
    EXPECT_EQ (pacer.consumePendingFrames (0.4), 0);
    EXPECT_EQ (pacer.framesDueAt (120.0), 2);
    EXPECT_NEAR (pacer.getCarriedFraction(), -0.4, 1e-9);

    // A display at 60 Hz takes one frame per blank on average.
    pacer.restart (0.0);
    int taken = 0;
    for (int blank = 1; blank <= 600; ++blank)
        taken += pacer.framesDueAt (blank * MeterFramePacer::frameMs);
    EXPECT_EQ (taken, 600);
}

TEST (MeterFeed, TheEngineFoldsTheChannelsOfASampleIntoOneHistoryPoint)
{
    EngineCore engine;
    engine.prepare (480.0, 2, 2); // 8 samples per frame
    engine.meterFeed.levelMetersEnabled.store (true);
    engine.meterFeed.levelHistoryEnabled.store (true);

    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (int i = 0; i < 8; ++i)
    {
        engine.pushMeterPoint (0, { 0.25f, nan, 0.5f });
        engine.pushMeterPoint (1, { 0.125f, 0.75f, nan });
        engine.pushHistoryFold();
        expectPoint (engine.levelHistoryPoint, 0.0f, 0.0f, 1.0f);
    }

    expectPoint (engine.meterFeed.getMeterFifo (0).takeFrame(), 0.25f, 0.0f, 0.5f);
    expectPoint (engine.meterFeed.getMeterFifo (1).takeFrame(), 0.125f, 0.75f, 1.0f);
    expectPoint (engine.meterFeed.takeHistoryFrame(), 0.25f, 0.75f, 0.5f);

    // Without the history flag the points reach the meters only.
    engine.meterFeed.levelHistoryEnabled.store (false);
    for (int i = 0; i < 8; ++i)
    {
        engine.pushMeterPoint (0, { 0.5f, 0.5f, 0.5f });
        engine.pushHistoryFold();
    }
    EXPECT_EQ (engine.meterFeed.getMeterFifo (0).getPendingFrames(), 1);
    EXPECT_EQ (engine.meterFeed.getHistoryFifo().getPendingFrames(), 0);
}

//==============================================================================
namespace
{
    /** Stands in for the editor's meters: registers on construction, unregisters first thing in
        its destructor, and reads on its own thread with a simulated clock. */
    class FakeMeterReader
    {
    public:
        FakeMeterReader (MeterFeed& f, double nowMs) : feed (f)
        {
            feed.resetMeterReaders();
            feed.resetHistoryReader();
            pacer.restart (nowMs);
            feed.levelMetersEnabled.store (true);
            feed.levelHistoryEnabled.store (true);
        }

        ~FakeMeterReader()
        {
            feed.levelHistoryEnabled.store (false);
            feed.levelMetersEnabled.store (false);
        }

        /** Counts the frames taken, and those that are not a frame the producer closed. */
        struct Tally
        {
            int frames = 0, torn = 0;

            void check (const MeterPoint& p)
            {
                if (p.input == 0.0f && p.output == 0.0f && p.gain == 1.0f)
                    return;

                ++frames;
                if (p.input != p.output || p.gain != 1.0f / (p.input + 1.0f))
                    ++torn;
            }
        };

        void verticalBlank (double nowMs, Tally& tally)
        {
            const int due = pacer.framesDueAt (nowMs);
            if (due < 1)
                return;

            for (int c = 0; c < MeterFeed::meterChannels; ++c)
                tally.check (feed.takeMeterFrame (c, due));
            for (int n = 0; n < due; ++n)
                tally.check (feed.takeHistoryFrame());
        }

    private:
        MeterFeed& feed;
        MeterFramePacer pacer;
    };
}

TEST (CrossThreadMeterFeed, ReadersComeAndGoWhileTheAudioThreadPushes)
{
    MeterFeed feed;
    constexpr double rate = 480.0; // 8 points per frame
    constexpr int frameLength = 8;
    constexpr int pushes = 400000;

    std::atomic<bool> readerDone { false }, audioDone { false };

    std::thread audio ([&]
                       {
        // The level of every point is the number of its frame, so each closed frame is
        // (n, n, 1 / (n + 1)) and a torn copy shows.
        int meterCount = 0, historyCount = 0, pushed = 0;

        while (pushed < pushes && ! readerDone.load())
        {
            if (! feed.levelMetersEnabled.load (std::memory_order_relaxed))
                continue;

            for (int c = 0; c < MeterFeed::meterChannels; ++c)
            {
                const float v = (float) (meterCount / frameLength);
                feed.pushMeterPoint (c, { v, v, 1.0f / (v + 1.0f) }, rate);
            }
            ++meterCount;
            ++pushed;

            if (feed.levelHistoryEnabled.load (std::memory_order_relaxed))
            {
                const float v = (float) (historyCount / frameLength);
                feed.pushHistoryPoint ({ v, v, 1.0f / (v + 1.0f) }, rate);
                ++historyCount;
            }

            // A real producer closes a frame every few hundred samples; one that closes a frame
            // every few nanoseconds laps every copy the reader makes, and the FIFO refuses lapped
            // copies by design, so that nothing would be left to check.
            if (meterCount % frameLength == 0)
                std::this_thread::yield();

            // Wrap the levels well inside the float's exact integers.
            if (meterCount == frameLength * 100000)
                meterCount = 0;
            if (historyCount == frameLength * 100000)
                historyCount = 0;
        }

        audioDone.store (true); });

    FakeMeterReader::Tally tally;
    double now = 0.0;

    // Readers come and go for as long as the audio thread pushes. The cap only ends a stalled
    // producer: a loaded machine can leave the audio thread unscheduled for a long while, and a
    // cap that is reached before it pushed would leave nothing to check.
    for (long readers = 0; readers < 1000000000L && ! audioDone.load(); ++readers)
    {
        FakeMeterReader meters (feed, now);

        for (int blank = 0; blank < 5; ++blank)
        {
            now += (blank % 2 == 0) ? 16.7 : 40.0;
            meters.verticalBlank (now, tally);
        }
    }

    readerDone.store (true);
    audio.join();

    EXPECT_GT (tally.frames, 0);
    EXPECT_EQ (tally.torn, 0);
}
