#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "engine/GainKernels.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Renders a fixed programme, made from a seeded generator's integers, through every processing mode, per channel and linked, and
// through the features that change the per-sample work (side-chain filter, automatic release,
// level follower, hold, threshold automation, meters, a side-chain key, switching off and on,
// odd block sizes, a mono bus), and compares the output with tests/engine/golden/output.txt:
// per 2048 samples and channel the sum of magnitudes, a sparse subset of samples, and with
// meters on sums of the frames the meters read. It guards the optimised routines against any change of result
// beyond 1e-6 relative (the float approximations of the curve stay within that).
//
// Where the processor has AVX2 every case is rendered again with the baseline kernels, which
// must give the same bits.
//
// QORWREN_REGENERATE_GOLDEN=1 rewrites the file. QORWREN_OUTPUT_DUMP=<file> also writes every
// output sample in binary, and <file>.numbers every number at full precision, so that two builds
// can be compared bit for bit.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int totalSamples = 40960;
    constexpr int chunkLength = 2048;
    // An odd stride shares no factor with the block length of 512, so the picks fall at changing
    // offsets within a block. Positions 0, 2003 and so on up to 40060 give 21 samples per channel.
    constexpr int sampleStride = 2003;
    constexpr int meterBlocksPerSum = 8;
    constexpr int chunks = totalSamples / chunkLength;
    // With a remainder, the last samples would get a chunk index beyond their channel's share of
    // the sums. Here the division gives exactly 20 chunks.
    static_assert (totalSamples % chunkLength == 0);

    // The defaults describe a plain stereo run, so a case sets only what it changes. A new field
    // needs a default that leaves the existing cases as they are, or their stored numbers no
    // longer apply.
    struct GoldenCase
    {
        // The key of the case in the golden file. It must hold no white space, because the reader
        // splits on it, and must be unique, because the numbers of two lines with one name would
        // be joined.
        std::string name;
        // 0 to 11, taken apart by setMode into channel type, feedback, audition and the AHE
        // switch.
        int mode = 0;
        bool linked = false;
        // Prepares the fixture and is also the step of the render loop. The timed changes in
        // render count in blocks, so another size moves them to other samples.
        int blockSize = 512;
        int mainChannels = 2;
        bool sideChainKey = false;
        bool filter = false;
        int filterType = 0;
        bool autoRelease = false;
        bool levelFollower = false;
        float holdMs = 0.0f;
        bool automateThreshold = false;
        bool meters = false;
        bool meterShowsKey = false;
        bool switchOffAndOn = false;
        float lookAheadMs = 3.0f;
        float attackMs = 3.0f;
        bool lookAheadChange = false;
    };

    std::vector<GoldenCase> goldenCases()
    {
        std::vector<GoldenCase> cases;

        for (int mode = 0; mode < 12; ++mode)
            for (bool linked : { false, true })
            {
                GoldenCase c;
                c.name = "mode" + std::to_string (mode) + (linked ? "-linked" : "");
                c.mode = mode;
                c.linked = linked;
                cases.push_back (c);
            }

        const auto variant = [&cases] (const std::string& name, int mode, bool linked, auto&& change)
        {
            GoldenCase c;
            c.name = name;
            c.mode = mode;
            c.linked = linked;
            change (c);
            cases.push_back (c);
        };

        for (int mode : { 0, 4, 6, 10 })
            for (bool linked : { false, true })
            {
                const auto suffix = "-mode" + std::to_string (mode) + (linked ? "-linked" : "");
                variant ("filter" + suffix, mode, linked, [mode] (GoldenCase& c)
                         { c.filter = true; c.filterType = mode % 3; });
                variant ("autoRelease" + suffix, mode, linked, [] (GoldenCase& c)
                         { c.autoRelease = true; });
                variant ("thresholdAutomation" + suffix, mode, linked, [] (GoldenCase& c)
                         { c.automateThreshold = true; });
                variant ("meters" + suffix, mode, linked, [linked] (GoldenCase& c)
                         { c.meters = true; c.meterShowsKey = linked; });
            }

        for (int mode : { 0, 3, 7, 9 })
        {
            const auto suffix = "-mode" + std::to_string (mode);
            variant ("levelFollowerHold" + suffix, mode, mode == 9, [] (GoldenCase& c)
                     { c.levelFollower = true; c.holdMs = 4.0f; });
            variant ("sideChainKey" + suffix, mode, mode == 3, [] (GoldenCase& c)
                     { c.sideChainKey = true; c.filter = true; });
            variant ("switchOffAndOn" + suffix, mode, mode == 7, [] (GoldenCase& c)
                     { c.switchOffAndOn = true; c.meters = true; });
            variant ("oddBlocks" + suffix, mode, mode == 0, [] (GoldenCase& c)
                     { c.blockSize = 301; });
        }

        for (int mode : { 2, 8, 11 })
            variant ("auditionMeters-mode" + std::to_string (mode), mode, false, [] (GoldenCase& c)
                     { c.meters = true; c.filter = true; });

        variant ("mono-mode0", 0, false, [] (GoldenCase& c)
                 { c.mainChannels = 1; c.meters = true; });
        variant ("mono-mode7", 7, false, [] (GoldenCase& c)
                 { c.mainChannels = 1; });
        variant ("longLookAhead-mode6", 6, false, [] (GoldenCase& c)
                 { c.lookAheadMs = 120.0f; c.attackMs = 0.1f; });
        variant ("longLookAhead-mode9-linked", 9, true, [] (GoldenCase& c)
                 { c.lookAheadMs = 150.0f; c.attackMs = 0.1f; c.meters = true; });
        variant ("lookAheadChange-mode6-linked", 6, true, [] (GoldenCase& c)
                 { c.lookAheadChange = true; });
        variant ("lookAheadChange-mode10", 10, false, [] (GoldenCase& c)
                 { c.lookAheadChange = true; });

        return cases;
    }

    /** Noise whose level steps between about -40 and -2 dBFS, partly correlated between the
        channels so that mid and side differ. Made from the generator's integers alone (the
        standard library's distributions and powers differ between libraries): every sample
        and gain is an exact float. */
    juce::AudioBuffer<float> makeProgramme (int channels, std::uint32_t seed)
    {
        juce::AudioBuffer<float> signal (channels, totalSamples);
        std::mt19937 random (seed);
        const auto noise = [&random]
        { return (float) ((int) (random() >> 8) - (1 << 23)) / (float) (1 << 23); };
        float gain = 0.0f;

        for (int i = 0; i < totalSamples; ++i)
        {
            if (i % 1733 == 0)
                gain = (float) (10 + (int) (random() % 800u)) / 1024.0f;

            const float common = noise();

            for (int c = 0; c < channels; ++c)
                signal.setSample (c, i, gain * (0.6f * common + 0.4f * noise()));
        }

        return signal;
    }

    // Mode 10, for example, has remainder 1 by 3, so feedback is on and audition off; remainder 4
    // by 6, so the channel type is 1; and it is at least 6, so AHE is on.
    void setMode (ProcessorFixture& fixture, const GoldenCase& c)
    {
        const bool audition = c.mode % 3 == 2;
        fixture.setParameter (ParameterIDs::CHAN_TYPE_ID, (c.mode % 6) >= 3 ? 1.0f : 0.0f);
        fixture.setParameter (ParameterIDs::FEEDBACK_ID, ! audition && c.mode % 3 == 1 ? 1.0f : 0.0f);
        fixture.setParameter (ParameterIDs::CH_LINK_ID, c.linked ? 1.0f : 0.0f);
        fixture.setProperty (StateIDs::AHE_ON_OFF_ID, c.mode >= 6);
        fixture.setProperty (StateIDs::AUDITION_ID, audition);
    }

    void configure (ProcessorFixture& fixture, const GoldenCase& c)
    {
        using namespace ParameterIDs;
        fixture.setParameter (THRESHOLD_ID, -20.0f);
        fixture.setParameter (RATIO_ID, 4.2144203f);
        fixture.setParameter (KNEE_ID, 0.4f);
        fixture.setParameter (ATTACK_ID, c.attackMs);
        fixture.setParameter (RELEASE_ID, 80.0f);
        fixture.setParameter (INPUT_ID, 2.0f);
        fixture.setParameter (OUTPUT_ID, 3.0f);
        fixture.setParameter (DRYWET_ID, 85.0f);
        fixture.setParameter (MASTER_ID, -1.0f);
        fixture.setParameter (CH_BALLANCE_ID, 2.5f);
        fixture.setParameter (FILTER_FREQ_ID, 300.0f);
        fixture.setParameter (FILTER_TYPE_ID, (float) c.filterType);
        fixture.setParameter (FILTER_ON_OFF_ID, c.filter ? 1.0f : 0.0f);
        fixture.setParameter (AUTO_REL_ID, c.autoRelease ? 1.0f : 0.0f);
        // The parameter has the opposite sense to the field: 0 turns the level follower on.
        fixture.setParameter (FOLLOWER_ID, c.levelFollower ? 0.0f : 1.0f);
        fixture.setParameter (HOLD_ID, c.holdMs);
        fixture.setProperty (StateIDs::SIDECHAIN_SET_ID, c.sideChainKey);
        fixture.setProperty (StateIDs::AHE_ID, (double) c.lookAheadMs);
        setMode (fixture, c);

        fixture.engine().inputMeterShowsKey.store (c.meterShowsKey);
        // Both flags follow the one field because render reads the channel frames and the history
        // together.
        fixture.processor->levelMetersEnabled.store (c.meters);
        fixture.processor->levelHistoryEnabled.store (c.meters);
    }

    /** The case's numbers: per chunk and channel the sum of magnitudes, then every
        sampleStride-th output sample, then per meterBlocksPerSum blocks the sums of the meter
        frames taken after each block (input, output and gain of each channel, then of the
        level history). */
    struct Rendering
    {
        std::vector<double> numbers;
        std::vector<float> samples; // every output sample, for the dump
    };

    Rendering render (const GoldenCase& c)
    {
        const auto sideChain = c.sideChainKey ? ProcessorFixture::SideChain::stereo : ProcessorFixture::SideChain::disabled;
        // A new processor per case keeps state from carrying over, so cases can be added or
        // reordered without changing the numbers of the others.
        ProcessorFixture fixture ({ c.mainChannels, sideChain, rate, c.blockSize });
        configure (fixture, c);

        const auto programme = makeProgramme (c.mainChannels, 20240917);
        const auto key = makeProgramme (2, 77);
        auto buffer = fixture.makeBuffer (c.blockSize);
        Rendering result;
        std::vector<double> magnitudes ((size_t) (c.mainChannels * chunks), 0.0);
        std::vector<double> samples;
        std::vector<double> frames;
        // Three sums for each channel, then three for the history: nine for stereo, six for mono.
        std::vector<double> frameSums ((size_t) (3 * (c.mainChannels + 1)), 0.0);
        int block = 0;

        for (int start = 0; start < totalSamples; start += c.blockSize, ++block)
        {
            const int n = std::min (c.blockSize, totalSamples - start);
            // Refers to the channels of buffer without owning them, so the last block can be
            // shorter without a new allocation.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
            // The output of the previous block is still in the buffer, since process works in
            // place. Clearing also covers a channel that neither copy below fills.
            view.clear();

            for (int ch = 0; ch < c.mainChannels; ++ch)
                view.copyFrom (ch, 0, programme, ch, start, n);

            // The key channels follow the main ones, so with a stereo bus they are channels 2 and
            // 3.
            if (c.sideChainKey)
                for (int ch = 0; ch < 2; ++ch)
                    view.copyFrom (c.mainChannels + ch, 0, key, ch, start, n);

            // The value differs from the previous block's in every block: -23.5 in even blocks,
            // starting with the first, and -20 in odd ones.
            if (c.automateThreshold)
                fixture.setParameter (ParameterIDs::THRESHOLD_ID, (block & 1) ? -20.0f : -23.5f);

            // With blocks of 512 this switches off at sample 15360 and on again at sample 23040.
            if (c.switchOffAndOn && (block == 30 || block == 45))
                fixture.setParameter (ParameterIDs::ON_OFF_ID, block == 30 ? 0.0f : 1.0f);

            if (c.lookAheadChange && (block == 25 || block == 50))
                fixture.setProperty (StateIDs::AHE_ID, block == 25 ? 40.0 : 1.0);

            fixture.process (view);

            for (int ch = 0; ch < c.mainChannels; ++ch)
            {
                for (int i = 0; i < n; ++i)
                {
                    const float v = view.getSample (ch, i);
                    const int position = start + i;
                    // The index comes from the absolute position because a block of 301 can
                    // straddle two chunks. Channel 1 at position 5000 adds to entry 20 + 2 = 22.
                    magnitudes[(size_t) (ch * chunks + position / chunkLength)] += std::abs ((double) v);
                    result.samples.push_back (v);

                    if (position % sampleStride == 0)
                        samples.push_back (v);
                }
            }

            if (c.meters)
            {
                auto& feed = fixture.engine().meterFeed;
                const auto add = [&frameSums] (int group, const MeterPoint& p)
                {
                    frameSums[(size_t) (3 * group)] += p.input;
                    frameSums[(size_t) (3 * group + 1)] += p.output;
                    frameSums[(size_t) (3 * group + 2)] += p.gain;
                };

                for (int ch = 0; ch < c.mainChannels; ++ch)
                    add (ch, feed.takeMeterFrame (ch, 1));

                // Empties the queue after each block, so that history frames are counted in the
                // group of blocks that produced them.
                while (feed.getHistoryFifo().getPendingFrames() > 0)
                    add (c.mainChannels, feed.takeHistoryFrame());

                // First true at block 7. The sums restart at zero, so each group of eight blocks
                // stands alone and a difference can be placed in time.
                if ((block + 1) % meterBlocksPerSum == 0)
                {
                    frames.insert (frames.end(), frameSums.begin(), frameSums.end());
                    std::fill (frameSums.begin(), frameSums.end(), 0.0);
                }
            }
        }

        result.numbers = magnitudes;
        result.numbers.insert (result.numbers.end(), samples.begin(), samples.end());
        result.numbers.insert (result.numbers.end(), frames.begin(), frames.end());
        return result;
    }

    juce::File goldenFile()
    {
        return juce::File (QORWREN_TEST_DATA_DIR).getChildFile ("engine/golden/output.txt");
    }

    std::map<std::string, std::vector<double>> readGolden()
    {
        std::map<std::string, std::vector<double>> golden;
        // If the file cannot be opened, the loop ends at once and the map stays empty, which the
        // test reports before rendering anything.
        std::ifstream in (goldenFile().getFullPathName().toStdString());
        std::string line;

        while (std::getline (in, line))
        {
            std::istringstream fields (line);
            std::string name;
            fields >> name;
            auto& numbers = golden[name];
            double v;

            // Stops at the first field that is not a number, so a damaged line comes out short and
            // fails the comparison of sizes.
            while (fields >> v)
                numbers.push_back (v);
        }

        return golden;
    }

    bool regenerating()
    {
        const char* flag = std::getenv ("QORWREN_REGENERATE_GOLDEN");
        return flag != nullptr && std::string (flag) == "1";
    }
} // namespace

TEST (OutputGolden, EveryModeAndFeatureRendersTheStoredOutput)
{
    const auto cases = goldenCases();
    const char* dumpPath = std::getenv ("QORWREN_OUTPUT_DUMP");
    std::ofstream dump, dumpedNumbers;

    if (dumpPath != nullptr)
    {
        dump.open (dumpPath, std::ios::binary);
        dumpedNumbers.open (std::string (dumpPath) + ".numbers");
        dumpedNumbers.precision (17);
    }

    // The dump: every output sample in binary, and every number at full precision.
    const auto write = [&] (const GoldenCase& c, const Rendering& r)
    {
        if (! dump.is_open())
            return;

        dump.write (reinterpret_cast<const char*> (r.samples.data()), (std::streamsize) (r.samples.size() * sizeof (float)));
        dumpedNumbers << c.name;

        for (double v : r.numbers)
            dumpedNumbers << ' ' << v;

        dumpedNumbers << '\n';
    };

    if (regenerating())
    {
        std::ostringstream out;
        out.precision (10);

        for (const auto& c : cases)
        {
            const auto r = render (c);
            out << c.name;

            for (double v : r.numbers)
                out << ' ' << v;

            out << '\n';
            write (c, r);
        }

        ASSERT_TRUE (goldenFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (goldenFile().replaceWithText (out.str()));
        std::cout << "regenerated " << goldenFile().getFullPathName() << std::endl;
        return;
    }

    const auto golden = readGolden();
    ASSERT_FALSE (golden.empty()) << "missing golden file " << goldenFile().getFullPathName();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = render (c);
        write (c, r);

        // Where the processor has AVX2, the baseline kernels render the same bits.
        if (routines::detail::processorHasAvx2)
        {
            routines::detail::hasAvx2 = false;
            const auto baseline = render (c);
            routines::detail::hasAvx2 = true;
            ASSERT_EQ (baseline.samples.size(), r.samples.size());
            EXPECT_EQ (std::memcmp (baseline.samples.data(), r.samples.data(), r.samples.size() * sizeof (float)), 0)
                << "the baseline kernels differ from the AVX2 ones";
        }

        const auto found = golden.find (c.name);
        ASSERT_NE (found, golden.end()) << "no golden output for " << c.name;
        const auto& expected = found->second;
        ASSERT_EQ (r.numbers.size(), expected.size());

        int mismatches = 0;

        for (size_t i = 0; i < expected.size() && mismatches < 5; ++i)
        {
            // Relative to the value, or to -20 dBFS for quieter ones: a mid/side output sample
            // is the difference of larger components, and carries their rounding.
            const double tolerance = 1.0e-6 * std::max (std::abs (expected[i]), 0.1);

            if (! (std::abs (r.numbers[i] - expected[i]) <= tolerance))
            {
                ADD_FAILURE() << "number " << i << ": " << r.numbers[i] << ", golden " << expected[i];
                ++mismatches;
            }
        }
    }
}
