#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <cmath>

// After gain reduction ends, the follower's state must reach its target, not stop short where a
// step rounds to nothing: the gain then returns to unity exactly and a compressor that no longer
// compresses nulls against its input.
namespace
{
    using namespace ParameterIDs;

    struct ReleaseCase
    {
        float releaseMs;
        double sampleRate;
        bool levelFollower;
        bool autoRelease;
        float diode;
    };

    /** The largest |output / input - 1| of a block of constant input `level`. */
    float gainError (const juce::AudioBuffer<float>& output, float level)
    {
        float error = 0.0f;

        for (int i = 0; i < output.getNumSamples(); ++i)
            error = std::max (error, std::abs (output.getSample (0, i) / level - 1.0f));

        return error;
    }

    /** Blocks of constant `level` for `seconds`; returns the last block's output. */
    juce::AudioBuffer<float> hold (ProcessorFixture& fixture, float level, double seconds)
    {
        constexpr int blockSize = 4096;
        auto buffer = fixture.makeBuffer (blockSize);

        for (auto blocks = (long) std::ceil (seconds * fixture.setup.sampleRate / blockSize); blocks > 0; --blocks)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, blockSize);

            fixture.process (buffer);
        }

        return buffer;
    }
}

TEST (ReleaseSettles, TheGainReturnsToUnityAfterCompressionAndRatioOneNulls)
{
    std::vector<ReleaseCase> cases;

    for (const float releaseMs : { 10.0f, 100.0f, 1000.0f, 2500.0f })
        for (const double sampleRate : { 44100.0, 96000.0, 192000.0 })
            for (const bool levelFollower : { false, true })
                for (const bool autoRelease : { false, true })
                    cases.push_back ({ releaseMs, sampleRate, levelFollower, autoRelease, -1.0f });

    // The diode value stretches every time constant.
    for (const bool levelFollower : { false, true })
        cases.push_back ({ 100.0f, 192000.0, levelFollower, true, -0.4f });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "release " << c.releaseMs << " ms, " << c.sampleRate << " Hz, "
                                         << (c.levelFollower ? "level" : "gain") << " follower, automatic release "
                                         << c.autoRelease << ", diode " << c.diode);

        ProcessorFixture fixture ({ 1, ProcessorFixture::SideChain::disabled, c.sampleRate, 4096 });
        fixture.setParameter (THRESHOLD_ID, -20.0f);
        fixture.setParameter (RATIO_ID, 7.0f); // 10:1
        fixture.setParameter (KNEE_ID, 0.0f);
        fixture.setParameter (ATTACK_ID, 1.0f);
        fixture.setParameter (RELEASE_ID, c.releaseMs);
        fixture.setParameter (HOLD_ID, 0.0f);
        fixture.setParameter (DIODE_ID, c.diode);
        fixture.setParameter (FOLLOWER_ID, c.levelFollower ? 0.0f : 1.0f);
        fixture.setParameter (AUTO_REL_ID, c.autoRelease ? 1.0f : 0.0f);

        // Twenty of the slowest time constants the release can take (the automatic release moves
        // toward 35 ms).
        const double settle = 20.0 * std::max (c.releaseMs, c.autoRelease ? 35.0f : 0.0f) / 1000.0 / std::abs (c.diode);

        // A loud burst (about 12 dB of reduction), then a level below the threshold.
        hold (fixture, 0.5f, 0.2);
        EXPECT_LE (gainError (hold (fixture, 0.01f, settle), 0.01f), 1.0e-6f);

        // Compressing again, then ratio 1: the same level passes untouched.
        hold (fixture, 0.5f, 0.2);
        fixture.setParameter (RATIO_ID, 0.0f); // 1:1
        EXPECT_LE (gainError (hold (fixture, 0.5f, settle), 0.5f), 1.0e-6f);
    }
}
