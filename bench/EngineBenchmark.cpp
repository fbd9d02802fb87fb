/*
 * Times processBlock on synthetic stereo signals and measures the heap that one processor instance
 * holds. Most rows fill an Options, which configure turns into parameters and state properties;
 * runEngine then streams a signal through the processor and relates the cost to real time.
 * BM_WorstBlock has its own loop, because it replays a whole signal through a fresh processor in
 * every pass and keeps the least time of each block. The generators use fixed seeds, so repeated
 * runs process the same samples. main redirects HOME and starts JUCE before the first processor is
 * built.
 */
#include <benchmark/benchmark.h>

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

// Drives the processor the way a host does: 48 kHz, 512-sample stereo blocks of a programme-like
// signal (noise bursts whose level steps between -40 and -4 dBFS every 125 ms), with
// threshold -20 dB, ratio 4:1, attack 10 ms and release 100 ms.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int signalSeconds = 4;

    juce::AudioBuffer<float> makeProgramme (uint32_t seed)
    {
        juce::AudioBuffer<float> signal (2, (int) rate * signalSeconds);
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::uniform_real_distribution<float> levelDb (-40.0f, -4.0f);
        // 48000 * 0.125 gives 6000 samples, so the 192000 samples of the signal hold 32 levels.
        const int segment = (int) (rate * 0.125);
        float gain = 0.0f;
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            // True at i = 0 as well, so the initial gain of 0 never reaches the signal. Levels and
            // noise come from one generator, so another segment length changes the noise too.
            if (i % segment == 0)
                gain = juce::Decibels::decibelsToGain (levelDb (random));
            signal.setSample (0, i, gain * noise (random));
            signal.setSample (1, i, gain * noise (random));
        }
        return signal;
    }

    // Two seconds of noise whose level climbs evenly in decibels, with one gain for both channels
    // but separate noise in each.
    juce::AudioBuffer<float> makeCrescendo()
    {
        juce::AudioBuffer<float> signal (2, (int) rate * 2);
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            // At i = 48000 of 96000 this is -60 + 30 = -30 dB; the last sample stays just below 0
            // dB.
            const float db = -60.0f + 60.0f * (float) i / (float) signal.getNumSamples();
            const float g = juce::Decibels::decibelsToGain (db);
            signal.setSample (0, i, g * noise (random));
            signal.setSample (1, i, g * noise (random));
        }
        return signal;
    }

    // Takes the value in the parameter's own units and normalises it through the parameter's
    // range, since the host-side setter expects 0 to 1. The id must name an existing parameter,
    // because the pointer is used unchecked.
    void setParameter (QorWrenAudioProcessor& p, const juce::String& id, float value)
    {
        auto* param = p.valueTreeState.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // For settings kept as properties of the state tree instead of parameters. The null undo
    // manager keeps these writes out of the undo history.
    void setProperty (QorWrenAudioProcessor& p, const juce::String& id, const juce::var& value)
    {
        p.valueTreeState.state.setProperty (id, value, nullptr);
    }

    // One benchmark configuration. The mode packs three choices into 0 to 11: mode % 3 picks the
    // kind, the upper half of each group of six picks mid/side, and 6 and above switch look-ahead
    // on. The remaining fields are independent of it.
    struct Options
    {
        int mode = 0;
        bool linked = false;
        bool filter = false;
        bool autoRelease = false;
        bool automateThreshold = false;
        bool meters = false;
        bool off = false;
        float lookAheadMs = 5.0f;
        float attackMs = 10.0f;
    };

    void configure (QorWrenAudioProcessor& p, const Options& o)
    {
        // Mode 10, for example, gives 10 % 6 = 4, so mid/side; 10 % 3 = 1, so feedback; and 10 >=
        // 6, so look-ahead.
        const bool midSide = (o.mode % 6) >= 3;
        const int kind = o.mode % 3; // 0 plain, 1 feedback, 2 audition
        const bool lookAhead = o.mode >= 6;

        setParameter (p, ParameterIDs::THRESHOLD_ID, -20.0f);
        // The parameter does not hold the ratio itself: this setting stands for 4:1, just as 7.0
        // in BM_WorstBlock stands for 10:1.
        setParameter (p, ParameterIDs::RATIO_ID, 4.2144203f);
        setParameter (p, ParameterIDs::ATTACK_ID, o.attackMs);
        setParameter (p, ParameterIDs::RELEASE_ID, 100.0f);
        setParameter (p, ParameterIDs::CHAN_TYPE_ID, midSide ? 1.0f : 0.0f);
        setParameter (p, ParameterIDs::FEEDBACK_ID, kind == 1 ? 1.0f : 0.0f);
        setParameter (p, ParameterIDs::CH_LINK_ID, o.linked ? 1.0f : 0.0f);
        setParameter (p, ParameterIDs::FILTER_ON_OFF_ID, o.filter ? 1.0f : 0.0f);
        setParameter (p, ParameterIDs::FILTER_FREQ_ID, 120.0f);
        setParameter (p, ParameterIDs::AUTO_REL_ID, o.autoRelease ? 1.0f : 0.0f);
        setProperty (p, StateIDs::AUDITION_ID, kind == 2);
        setProperty (p, StateIDs::AHE_ON_OFF_ID, lookAhead);
        // Written even when look-ahead is off, so lookAheadMs matters only for modes 6 to 11.
        setProperty (p, StateIDs::AHE_ID, (double) o.lookAheadMs);
        setParameter (p, ParameterIDs::ON_OFF_ID, o.off ? 0.0f : 1.0f);
    }

    // Plays the signal in a loop through a new processor for as many iterations as the library
    // asks, then fills the counters. Two clocks are used: one around each processBlock for the
    // worst block, and one around the whole loop for the averages.
    void runEngine (benchmark::State& state, const Options& o, const juce::AudioBuffer<float>& signal)
    {
        QorWrenAudioProcessor p;
        p.prepareToPlay (rate, blockSize);
        configure (p, o);

        if (o.meters)
        {
            p.levelMetersEnabled.store (true);
            p.levelHistoryEnabled.store (true);
        }

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        int blockCount = 0;
        double worstBlockNs = 0.0;

        // Let the switches and ramps settle before measuring.
        for (int i = 0; i < 8; ++i)
        {
            // Cleared each time because processBlock writes its output into the same buffer. Eight
            // blocks are 4096 samples, about 85 ms of silence.
            block.clear();
            p.processBlock (block, midi);
        }

        const auto loopStart = std::chrono::steady_clock::now();

        for (auto _ : state)
        {
            // Only full blocks are played. The programme's 192000 samples are exactly 375 blocks;
            // the crescendo's 96000 give 187, and its last 256 samples are skipped before the
            // level drops back to the start.
            if (position + blockSize > signal.getNumSamples())
                position = 0;
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, signal, c, position, blockSize);

            // Even blocks get -21 dB and odd ones -20 dB, so every block sees a changed threshold,
            // the first one included, as configure left it at -20.
            if (o.automateThreshold)
                setParameter (p, ParameterIDs::THRESHOLD_ID, (blockCount & 1) ? -20.0f : -21.0f);

            // Only processBlock lies between the two clock readings. Copying the input, moving the
            // threshold and reading the meters count towards the loop's total but not towards the
            // worst block.
            const auto start = std::chrono::steady_clock::now();
            p.processBlock (block, midi);
            const auto ns = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
            worstBlockNs = std::max (worstBlockNs, ns);

            if (o.meters)
            {
                // A reader on the display's pace takes what is due: about one frame per block.
                auto& feed = p.engine.meterFeed;
                for (int c = 0; c < 2; ++c)
                    benchmark::DoNotOptimize (feed.takeMeterFrame (c, 1));
                while (feed.getHistoryFifo().getPendingFrames() > 0)
                    benchmark::DoNotOptimize (feed.getHistoryFifo().takeFrame());
            }

            benchmark::DoNotOptimize (block.getReadPointer (0));
            position += blockSize;
            ++blockCount;
        }

        // Plain numbers whose names carry their units: the library's rate counters would print
        // "/s" or "s" after values that are neither.
        const double loopNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - loopStart).count();
        const double frames = (double) state.iterations() * blockSize;
        state.counters["ns_per_frame"] = loopNs / frames;
        // Seconds of audio per second of work: 48000 frames handled in 10 ms give 100.
        state.counters["realtime_x"] = (frames / rate) / (loopNs * 1.0e-9);
        state.counters["worst_block_us"] = worstBlockNs / 1000.0;
        // A block of 512 at 48 kHz lasts about 10.67 ms, so a worst block of 106.7 us reads as 1
        // percent.
        state.counters["worst_block_budget_pct"] = 100.0 * worstBlockNs / (1.0e9 * blockSize / rate);
    }

    // Built on the first call and then shared. Callers fetch it before runEngine enters its loop,
    // so generating it is not timed.
    const juce::AudioBuffer<float>& programme()
    {
        static const auto signal = makeProgramme (2024);
        return signal;
    }

    const juce::AudioBuffer<float>& crescendo()
    {
        static const auto signal = makeCrescendo();
        return signal;
    }

    void BM_Mode (benchmark::State& state)
    {
        Options o;
        o.mode = (int) state.range (0);
        o.linked = state.range (1) != 0;
        runEngine (state, o, programme());
    }

    // Switches on one extra at a time, so a row can be compared with the unlinked BM_Mode row of
    // the same mode.
    void BM_Feature (benchmark::State& state)
    {
        Options o;
        o.mode = (int) state.range (0);
        switch (state.range (1))
        {
            case 0: o.filter = true; break;
            case 1: o.autoRelease = true; break;
            case 2: o.automateThreshold = true; break;
            case 3: o.meters = true; break;
            default: break;
        }
        runEngine (state, o, programme());
    }

    // Mode 6 is the plain kind with look-ahead. A very short attack meets a level that keeps
    // rising and passes the -20 dB threshold about two thirds of the way through.
    void BM_LookAheadWorstCase (benchmark::State& state)
    {
        Options o;
        o.mode = 6;
        o.lookAheadMs = (float) state.range (0);
        o.attackMs = 0.1f;
        runEngine (state, o, crescendo());
    }

    // What a block costs while the processor is switched off, without look-ahead (mode 0) and with
    // it (mode 6).
    void BM_Inactive (benchmark::State& state)
    {
        Options o;
        o.mode = (int) state.range (0);
        o.off = true;
        runEngine (state, o, programme());
    }

    /** The signals of the worst-block rows, stereo at `sampleRate`. */
    enum class Worst
    {
        crescendo, // noise rising from -60 to 0 dBFS over 2 s
        fall, // a 1 kHz sine falling from 0 to -60 dBFS over 4 s
        staircase // 125 ms noise bursts every 250 ms, each 4 dB louder (-28 to 0 dBFS), quiet between
    };

    juce::AudioBuffer<float> makeWorstSignal (Worst kind, double sampleRate)
    {
        const int seconds = kind == Worst::crescendo ? 2 : 4;
        juce::AudioBuffer<float> signal (2, (int) sampleRate * seconds);
        std::mt19937 random (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int n = signal.getNumSamples();

        for (int i = 0; i < n; ++i)
        {
            const double t = (double) i / sampleRate;

            for (int c = 0; c < 2; ++c)
            {
                float value = 0.0f;

                if (kind == Worst::crescendo)
                {
                    value = juce::Decibels::decibelsToGain (-60.0f + 60.0f * (float) i / (float) n) * noise (random);
                }
                else if (kind == Worst::fall)
                {
                    const float g = juce::Decibels::decibelsToGain (-60.0f * (float) i / (float) n);
                    // Adding c shifts the second channel by one radian, so the two channels are
                    // not identical.
                    value = g * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t + c);
                }
                else
                {
                    // At t = 1.6 s the step is 6 and the time within it 0.1 s, so a burst plays at
                    // -28 + 24 = -4 dB. Four seconds hold 16 steps, so the staircase climbs twice.
                    const int step = (int) (t / 0.25);
                    const bool burst = std::fmod (t, 0.25) < 0.125;
                    const float db = burst ? -28.0f + 4.0f * (float) (step % 8) : -60.0f;
                    value = juce::Decibels::decibelsToGain (db) * noise (random);
                }

                signal.setSample (c, i, value);
            }
        }

        return signal;
    }

    /** The heaviest block of a pass over a signal, as a share of its real-time budget: 200 ms
        look-ahead, ratio 10:1, threshold -30 dB. Each block's time is the least of several passes
        from the same start, so that a pass the scheduler interrupted does not count. */
    void BM_WorstBlock (benchmark::State& state)
    {
        const double sampleRate = (double) state.range (0);
        const int block = (int) state.range (1);
        // Benchmark arguments are integers, so the attack arrives in tenths of a millisecond: 1
        // means 0.1 ms and 2000 means 200 ms.
        const float attack = (float) state.range (2) / 10.0f;
        const auto kind = (Worst) state.range (3);
        const int mode = (int) state.range (4);
        const auto signal = makeWorstSignal (kind, sampleRate);
        const int blocks = signal.getNumSamples() / block;
        // The huge start value makes the first pass replace every entry.
        std::vector<double> leastNs ((size_t) blocks, 1.0e30);
        double meanNs = 0.0;

        for (auto _ : state)
        {
            // A new processor per pass gives block b the same input and history each time, which
            // is what makes its least time meaningful. Construction and settling fall inside the
            // library's own timing, but not inside the counters.
            QorWrenAudioProcessor p;
            p.prepareToPlay (sampleRate, block);
            setParameter (p, ParameterIDs::THRESHOLD_ID, -30.0f);
            setParameter (p, ParameterIDs::RATIO_ID, 7.0f); // 10:1
            setParameter (p, ParameterIDs::ATTACK_ID, attack);
            setParameter (p, ParameterIDs::RELEASE_ID, 100.0f);
            setParameter (p, ParameterIDs::CHAN_TYPE_ID, (mode % 6) >= 3 ? 1.0f : 0.0f);
            setParameter (p, ParameterIDs::FEEDBACK_ID, mode % 3 == 1 ? 1.0f : 0.0f);
            setProperty (p, StateIDs::AHE_ON_OFF_ID, true);
            setProperty (p, StateIDs::AHE_ID, 200.0);
            setParameter (p, ParameterIDs::ON_OFF_ID, 1.0f);

            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;

            for (int i = 0; i < 8; ++i)
            {
                buffer.clear();
                p.processBlock (buffer, midi);
            }

            double totalNs = 0.0;

            for (int b = 0; b < blocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, signal, c, b * block, block);

                const auto start = std::chrono::steady_clock::now();
                p.processBlock (buffer, midi);
                const auto ns = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
                leastNs[(size_t) b] = std::min (leastNs[(size_t) b], ns);
                totalNs += ns;
            }

            // Overwritten by each pass, so the reported mean belongs to the last one.
            meanNs = totalNs / (double) blocks;
        }

        // The time a block may take: 64 samples at 192 kHz leave about 333 us, 512 at 96 kHz about
        // 5.33 ms.
        const double budgetNs = 1.0e9 * block / sampleRate;
        const auto worst = std::max_element (leastNs.begin(), leastNs.end());
        state.counters["worst_block_budget_pct"] = 100.0 * *worst / budgetNs;
        // Where in the signal the heaviest block starts: index 1000 with blocks of 64 at 96 kHz is
        // about 0.67 s.
        state.counters["worst_at_s"] = (double) (worst - leastNs.begin()) * block / sampleRate;
        state.counters["mean_block_budget_pct"] = 100.0 * meanNs / budgetNs;
    }

    // Large allocations are mapped separately and counted only in hblkhd, so both fields are
    // needed. The figure covers the whole process, not one object.
    size_t heapInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    void BM_InstanceHeap (benchmark::State& state)
    {
        size_t constructed = 0, prepared = 0;
        for (auto _ : state)
        {
            const auto before = heapInUse();
            auto p = std::make_unique<QorWrenAudioProcessor>();
            constructed = heapInUse() - before;
            p->prepareToPlay (192000.0, blockSize);
            // Measured from the same starting point as the first figure, so it includes what
            // construction took.
            prepared = heapInUse() - before;
        }
        state.counters["heap_after_construction_MB"] = (double) constructed / 1.0e6;
        state.counters["heap_after_prepare_192k_MB"] = (double) prepared / 1.0e6;
    }
}

BENCHMARK (BM_Mode)->ArgsProduct ({ benchmark::CreateDenseRange (0, 11, 1), { 0, 1 } })->ArgNames ({ "mode", "linked" })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Feature)->ArgsProduct ({ { 0, 1, 6, 7 }, { 0, 1, 2, 3 } })->ArgNames ({ "mode", "filter0_autorel1_thresh2_meters3" })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LookAheadWorstCase)->Arg (100)->Arg (200)->ArgName ("lookahead_ms")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Inactive)->Arg (0)->Arg (6)->ArgName ("mode")->Unit (benchmark::kMicrosecond);
// 2 * 2 * 3 * 3 * 1 arguments make 36 rows. The fixed three iterations are the passes from which
// each block's least time is taken.
BENCHMARK (BM_WorstBlock)
    ->ArgsProduct ({ { 96000, 192000 }, { 64, 512 }, { 1, 500, 2000 }, { 0, 1, 2 }, { 6 } })
    ->ArgNames ({ "rate", "block", "attack_x10", "crescendo0_fall1_stairs2", "mode" })
    ->Iterations (3)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InstanceHeap)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // createTempFile only picks an unused name, so the folder has to be created. HOME must point
    // there before a processor exists, so that files it keeps under the user folder land here and
    // not in the real one.
    const auto home = juce::File::createTempFile ("qorWrenBenchHome");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // Runs after the inner scope has shut JUCE down, so the folder outlives every benchmark.
    home.deleteRecursively();
    return 0;
}
