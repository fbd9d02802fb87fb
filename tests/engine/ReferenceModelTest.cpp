/*
 * Runs one seeded noise programme, block by block, through the engine in a ProcessorFixture and
 * through Model, then compares the outputs for 12 modes, linked and unlinked, in five variants.
 * Model::process steps the ramps and sends each sample to the audition, look-ahead or plain
 * routine, where Curve turns a level into a gain and Follower smooths one or the other. Gains,
 * filter memory, delay lines and pending ring segments carry over between samples, so one Model
 * must see the blocks of its case in order.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// An independent model of the block routines, written plainly from their description: std::
// maths, the framework's own IIR filter, one sample at a time, none of the engine's kernels,
// batches or approximations. The engine, driven through the host path, must render what the
// model renders in every mode, linked and unlinked, with negative ratios, full balance either
// way, the start-up ramps and a look-ahead change, to within 1e-4 of the output's RMS.
//
// Out of the model's scope (covered by the engine's own tests): automatic release, the meters,
// switching off, side-chain keys. Where the engine mends a fault of the plain description (a ramp
// lands after its samples even when its float steps fall short; segments whose end the shrinking
// look-ahead passed are dropped), the model does the same.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int totalSamples = 188 * blockSize;
    // -96 dB, the bottom of the normalised scale: Curve reads a lower level as 0, and the level
    // follower stops releasing once it gets there.
    constexpr float levelFloor = 1.5848932e-05f; // 10^-4.8

    //==============================================================================
    /** The settings a case gives the plug-in, in the units the model reads. */
    struct Settings
    {
        int mode = 0;
        bool linked = false;
        float ratio = 4.0f;
        float thresholdDb = -24.0f;
        float knee = 0.5f;
        float attackMs = 2.0f;
        float releaseMs = 60.0f;
        // Numerator of the exponent in the attack and release coefficients. With -0.7, exp(-0.7),
        // about half the distance, is still left after the nominal time; it must be negative for
        // the followers to settle.
        float diode = -0.7f;
        bool levelFollower = false;
        float holdMs = 0.0f;
        float balanceDb = 0.0f;
        bool filter = false;
        float lookAheadMs = 3.0f;
        bool lookAheadChange = false;
        // Gains as the listeners convert them.
        float inputGain = 1.0f, makeupGain = 1.0f, masterGain = 1.0f, wet = 1.0f, dry = 0.0f;
    };

    //==============================================================================
    /** A run over twice the block it starts in, which lands on its target after that many
        samples at the latest (float steps may fall short of it). */
    struct Ramp
    {
        float target = 0.0f, current = 0.0f, step = 0.0f;
        int remaining = 0;
        bool falling = false;

        /** False for a zero step. */
        bool start (int block)
        {
            remaining = 2 * block;
            step = (target - current) / (float) remaining;
            // Callers store this result as their active flag, so a ramp already on its target is
            // never stepped: a balance of 0 dB leaves the balance terms at their initial 1.
            if (step == 0.0f)
                return false;
            falling = step < 0.0f;
            return true;
        }

        // Counts down as a side effect, so it must be called exactly once per step. The count ends
        // a run that rounding leaves just short; the comparison ends one that arrives early.
        bool landed() { return --remaining <= 0 || (falling ? current <= target : current >= target); }

        void advance (bool& flag)
        {
            current += step;
            if (landed())
            {
                current = target;
                flag = false;
            }
        }
    };

    /** The static curve on the normalised 96 dB scale. */
    struct Curve
    {
        // 0 stands for -96 dB and 1 for 0 dB, so -24 dB is 0.75. The fields below are derived: a
        // new value here has no effect on gain() until update() has run.
        float threshold = 1.0f, ratio = 1.0f, knee = 0.0f;
        float kneeWidth = 0, invRatio = 0, ratioTerm = 0, kneeScale = 0, hardKnee = 0, slope = 0, intercept = 0;
        float kneeStartIn = 0, kneeEndIn = 0, lowLevel = 0, highLevel = 0, a = 0, b = 0, c = 0;

        static float levelOf (float y) { return std::pow (10.0f, (1.0f - y) * -96.0f / 20.0f); }

        void update()
        {
            const float r = ratio;
            hardKnee = threshold;
            // Beyond 999 in either sign the ratio counts as infinite and the line stays flat at
            // the threshold. Ratio 4 gives 0.25 and 0.75; ratio -2 gives -0.5 and 1.5, so the
            // output falls as the input rises. The ratio must not be 0.
            invRatio = std::abs (r) > 999.0f ? 0.0f : 1.0f / r;
            ratioTerm = std::abs (r) > 999.0f ? 1.0f : (r - 1.0f) / r;
            // Negative ratios down to -100 narrow the knee: the scale grows with the logarithm
            // from 0.01 at -0.1 to 1 at -100, and -2 gives about 0.24.
            kneeScale = r > 0.0f ? 1.0f : std::log10 (std::abs (r) + 0.9f) / std::log10 (100.9f) * 0.99f + 0.01f;
            kneeWidth = kneeScale * knee;

            const float t = threshold, m = ratioTerm, w = kneeWidth;
            // The line above the knee. With ratio 4 and threshold 0.75 an input of 1 gives 0.25 +
            // 0.5625 = 0.8125, or -18 dB: a quarter of the 24 dB above the threshold remains.
            slope = invRatio;
            intercept = m * t;

            if (w < 0.001f)
            {
                // Equal edges leave no level strictly between them, so gain() never reads a, b and
                // c, which keep their old values.
                kneeStartIn = kneeEndIn = hardKnee;
            }
            else
            {
                // Half the knee's extent on the input axis. Knee 0.5 at ratio 4 gives 0.5 * 0.25 *
                // 0.75 = 0.09375, so around threshold 0.75 it runs from 0.65625 to 0.84375.
                const float x = w * 0.25f * m;
                kneeStartIn = t - x;
                kneeEndIn = t + x;

                if (t < 0.001f)
                {
                    a = 0.0f;
                    b = slope;
                    c = intercept;
                }
                else
                {
                    // Vertex of a parabola that leaves the unity line with slope 1 and meets the
                    // ratio line with that line's slope, so neither value nor slope jumps. In the
                    // same example a = -2, b = 3.625 and c = -0.8613: 0.65625 maps to itself, and
                    // 0.84375 to 0.7734, the line's own value.
                    const float vn = (2.0f - m) * (w * 0.25f) + t;
                    const float vy = (1.0f - m) * (w * 0.25f) + t;
                    a = -1.0f / w;
                    b = vn * 2.0f / w;
                    c = vy - vn * vn / w;
                }
            }

            lowLevel = levelOf (kneeStartIn);
            highLevel = levelOf (kneeEndIn);
        }

        // Returns the factor to apply, not the curve's output level. Both edges are positive, so
        // silence falls through to 1 and is never divided by; a NaN level fails each comparison
        // and gets 1 too.
        float gain (float level) const
        {
            const float n = level < levelFloor ? 0.0f : (-96.0f - 20.0f * std::log10 (level)) / -96.0f;
            float y;
            if (level > lowLevel && level < highLevel)
                y = (a * n * n + b * n) + c;
            else if (level >= highLevel)
                y = slope * n + intercept;
            else
                return 1.0f;
            return levelOf (y) / level;
        }
    };

    /** Attack, release and hold, without the program-dependent release. */
    struct Follower
    {
        float attack = 0, release = 0;
        int holdSamples = 0;
        // gainOf() picks one of the two states for the whole case, so they can share the hold
        // counters. Linked detection uses index 0 alone.
        float level[2] { 0, 0 }, gain[2] { 1, 1 };
        int hold[2] { 0, 0 };

        // Each result feeds the next sample, so a NaN or runaway state would otherwise persist.
        static float clamp (float s) { return (s > 100.0f || std::isinf (s)) ? 1.0f : ((s < 0.0f || std::isnan (s)) ? 0.0f : s); }

        float followLevel (float x, int ch)
        {
            float& s = level[ch];
            if (x > s)
            {
                // The hold is reloaded on each attack sample, so release waits until holdSamples
                // samples have passed without a rise.
                s = (s - x) * attack + x;
                hold[ch] = holdSamples;
            }
            else if (hold[ch] > 0)
                --hold[ch];
            else if (s > levelFloor)
                s = (s - x) * release + x;
            return s = clamp (s);
        }

        float followGain (float g, int ch)
        {
            // The senses are reversed for gains: a lower input means more reduction and is the
            // attack, and a state of 1 has nothing left to release.
            float& s = gain[ch];
            if (s > g)
            {
                s = (s - g) * attack + g;
                hold[ch] = holdSamples;
            }
            else if (hold[ch] > 0)
                --hold[ch];
            else if (s < 1.0f)
                s = (s - g) * release + g;
            return s = clamp (s);
        }
    };

    //==============================================================================
    /** The routines of one mode, sample by sample. */
    class Model
    {
    public:
        explicit Model (const Settings& s) : set (s)
        {
            // Modes run from 0 to 11. Mode 10, for example, is feedback (10 % 3 = 1) in mid/side
            // (10 % 6 = 4) with look-ahead.
            midSide = (s.mode % 6) >= 3;
            kind = s.mode % 3; // 0 plain, 1 feedback, 2 audition
            lookAhead = s.mode >= 6;
            feedback = kind == 1;

            const float k = s.diode;
            // 2 ms is 96 samples, so a diode of -0.7 gives exp(-0.7 / 96), about 0.9927. A time
            // near 0 gives 0, an immediate jump, and is never divided by.
            const auto coef = [k] (float ms) { return ms < 0.001f ? 0.0f : std::exp (k / (ms * (float) rate * 0.001f)); };
            follower.attack = coef (s.attackMs);
            follower.release = coef (s.releaseMs);
            // Only whole milliseconds count: 60.9 ms is cut to 60 and gives 2880 samples.
            follower.holdSamples = (int) std::round (std::trunc (s.holdMs) * (float) rate / 1000.0f);

            curve.ratio = s.ratio;
            curve.knee = s.knee;
            curve.threshold = 1.0f;
            curve.update();

            // Start-up: the switch-on fades the five lanes in from 0 (dry from 1).
            audioGain.target = s.inputGain;
            detectorGain.target = s.inputGain;
            makeup.target = s.makeupGain;
            master.target = s.masterGain;
            wet.target = s.wet;
            dryTarget = s.dry;
            dry = 1.0f;
            threshold.current = 1.0f;
            threshold.target = (-96.0f - s.thresholdDb) / -96.0f;
            balance.target = s.balanceDb;

            // 200 ms, or 9600 slots. The delay lines and rings share this length and one
            // writeIndex, and it is also the latency of the look-ahead modes, whatever the
            // look-ahead is set to.
            length = (int) std::lround (rate * 0.2);
            for (int c = 0; c < 2; ++c)
            {
                audioDelay[c].assign ((size_t) length, 0.0f);
                keyDelay[c].assign ((size_t) length, 0.0f);
                ring[c].assign ((size_t) length, 1.0f);
            }
            lookAheadMs = s.lookAheadMs;

            for (int c = 0; c < 2; ++c)
            {
                filters[c].coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 300.0f, 0.5f);
                filters[c].reset();
            }
        }

        /** A block in place; `startsRamps` for the blocks that start runs (the first, and those
            after a look-ahead change). */
        void process (juce::AudioBuffer<float>& buffer, bool startsRamps)
        {
            const int n = buffer.getNumSamples();
            if (startsRamps)
                startRamps (n);

            // The linked mid/side look-ahead detection runs before the ramps step.
            const bool detectFirst = lookAhead && midSide && set.linked && kind != 2;

            for (int i = 0; i < n; ++i)
            {
                float g[2];
                // This call sees the threshold and make-up gain of the previous sample; below
                // advanceRamps() it would be one sample ahead while they run.
                if (detectFirst)
                    detectLookAhead (g);
                if (rampsRunning)
                    advanceRamps();

                if (kind == 2)
                    audition (buffer, i);
                else if (lookAhead)
                {
                    if (! detectFirst)
                        detectLookAhead (g);
                    lookAheadSample (buffer, i, g);
                }
                else
                    plainSample (buffer, i);
            }
        }

        float lookAheadMs = 0.0f;
        // Starts out true so that the first block glides from 1 sample to the set look-ahead.
        // Later changes are picked up only by a block processed with startsRamps.
        bool lookAheadChanged = true;

    private:
        //==============================================================================
        void startRamps (int n)
        {
            if (firstBlock)
            {
                firstBlock = false;
                for (int l = 0; l < 4; ++l)
                    lanes[l] = laneRamp (l).start (n);
                wet.current = wetValue;
                lanes[4] = wet.start (n);
                transition = true;
                rampsRunning = true;
                // The regular runs of the balance and the threshold wait for the transition.
                balanceActive = balance.start (n);
                thresholdActive = threshold.start (n);
            }

            if (lookAheadChanged)
            {
                lookAheadChanged = false;
                // 3 ms gives 144 samples, and on the first block a step of (144 - 1) / 512, about
                // 0.28. The clamp keeps the look-ahead slot off the write slot, where an offset of
                // 0 or of the full length would land.
                int t = (int) std::nearbyint (lookAheadMs * rate / 1000.0);
                t = std::clamp (t, 1, length - 1);
                lookAheadTarget = t;
                lookAheadStep = (float) (t - lookAheadSamples) / (float) (2 * n);
                lookAheadRemaining = 2 * n;
                if (lookAheadStep != 0.0f)
                {
                    lookAheadActive = true;
                    rampsRunning = true;
                }
            }
        }

        Ramp& laneRamp (int l) { return l == 0 ? audioGain : l == 1 ? detectorGain : l == 2 ? makeup : master; }

        void advanceRamps()
        {
            // The early return holds balance, threshold and look-ahead still until the last lane
            // has landed. With blocks of 256 the transition takes at most 512 samples, and the
            // other runs at most 512 more.
            if (transition)
            {
                for (int l = 0; l < 4; ++l)
                    if (lanes[l])
                        laneRamp (l).advance (lanes[l]);
                if (lanes[4])
                {
                    // Stepped by hand instead of by advance(), because dry has to follow as 1 -
                    // wet and then land on a target of its own.
                    wet.current += wet.step;
                    dry = 1.0f - wet.current;
                    if (wet.landed())
                    {
                        wet.current = wet.target;
                        dry = dryTarget;
                        lanes[4] = false;
                    }
                }
                wetValue = wet.current;
                transition = lanes[0] || lanes[1] || lanes[2] || lanes[3] || lanes[4];
                return;
            }

            if (balanceActive)
            {
                balance.advance (balanceActive);
                balanceTerms (balance.current);
            }

            if (thresholdActive)
            {
                threshold.advance (thresholdActive);
                // gain() reads only derived terms, so they are rebuilt at each step of the
                // threshold.
                curve.threshold = threshold.current;
                curve.update();
            }

            if (lookAheadActive)
            {
                // The float position keeps the fraction that the whole sample count loses: a step
                // of 0.28 added to the rounded count would never move it.
                lookAheadPosition += lookAheadStep;
                lookAheadSamples = (int) std::nearbyint (lookAheadPosition);
                const bool done = --lookAheadRemaining <= 0
                               || (lookAheadStep < 0.0f ? (float) lookAheadSamples <= (float) lookAheadTarget
                                                        : (float) lookAheadSamples >= (float) lookAheadTarget);
                if (done)
                {
                    lookAheadSamples = lookAheadTarget;
                    lookAheadPosition = (float) lookAheadTarget;
                    lookAheadActive = false;
                }
            }

            rampsRunning = balanceActive || thresholdActive || lookAheadActive;
        }

        // Positive balance holds back channel 0 (left or mid), negative balance channel 1; the
        // other keeps 1. Linked modes raise the shared gain to `exponents`, unlinked modes scale
        // each key by `keyWeights`.
        void balanceTerms (float b)
        {
            const auto cut = [] (float e)
            {
                // +40 dB gives e = 1 - 40 / 96 = 0.583 and p = 10^-2, so the key drops by 40 dB.
                // The smaller of the two is used.
                const float p = std::pow (10.0f, (1.0f - e) * -96.0f / 20.0f);
                return std::isnan (p) ? e : std::min (p, e);
            };

            const int attenuated = b >= 0.0f ? 0 : 1;
            exponents[1 - attenuated] = keyWeights[1 - attenuated] = 1.0f;

            if (std::abs (b) >= 96.0f)
            {
                // Either way the channel goes uncompressed: a gain to the power 0 is 1, and a key
                // of 0 gets a curve gain of 1.
                exponents[attenuated] = keyWeights[attenuated] = 0.0f;
            }
            else
            {
                const float e = b >= 0.0f ? 1.0f - b / 96.0f : b / 96.0f + 1.0f;
                exponents[attenuated] = e;
                keyWeights[attenuated] = cut (e);
            }
        }

        //==============================================================================
        float gainOf (float level, int ch)
        {
            // One setting smooths the level and then reads the curve, the other reads the curve
            // and then smooths the gain. Both advance the follower, so a detection must call this
            // once per channel, or once in all when linked.
            return set.levelFollower ? curve.gain (follower.followLevel (level, ch)) : follower.followGain (curve.gain (level), ch);
        }

        // Scales a gain in decibels: with e = 0.583, -12 dB becomes -7 dB.
        static float raised (float g, float e) { return std::pow (10.0f, std::log10 (g) * e); }

        // The filter has memory, so each routine calls this exactly once per channel and sample; a
        // second read would advance it again.
        float key (const juce::AudioBuffer<float>& buffer, int c, int i)
        {
            const float k = buffer.getSample (c, i);
            return set.filter ? filters[c].processSample (k) : k;
        }

        void plainSample (juce::AudioBuffer<float>& buffer, int i)
        {
            const float a = audioGain.current, dg = detectorGain.current, mk = makeup.current, ms = master.current;
            const float wt = wet.current;
            const float x[2] { buffer.getSample (0, i), buffer.getSample (1, i) };
            float g[2];

            if (! midSide)
            {
                if (set.linked)
                {
                    const float peak = std::max (std::abs (key (buffer, 0, i) * dg), std::abs (key (buffer, 1, i) * dg));
                    // With feedback the key is scaled by the previous gain and the make-up gain,
                    // so detection follows the compressed signal. linkedGain keeps the shared gain
                    // before the balance exponents; gains[] holds it after them.
                    const float lg = gainOf (feedback ? (linkedGain * peak) * mk : peak, 0);
                    linkedGain = lg;
                    for (int c = 0; c < 2; ++c)
                        g[c] = raised (lg, exponents[c]);
                }
                else
                {
                    for (int c = 0; c < 2; ++c)
                    {
                        const float level = std::abs ((keyWeights[c] * dg) * key (buffer, c, i));
                        g[c] = gainOf (feedback ? (gains[c] * level) * mk : level, c);
                    }
                }

                for (int c = 0; c < 2; ++c)
                {
                    // With feedback the output uses the gain found one sample earlier, so gains[c]
                    // is overwritten only after the write.
                    const float applied = feedback ? gains[c] : g[c];
                    buffer.setSample (c, i, ((((mk * wt) * applied) * (x[c] * a)) + x[c] * dry) * ms);
                    gains[c] = g[c];
                }
                return;
            }

            const float l0 = key (buffer, 0, i) * dg * 0.5f, l1 = key (buffer, 1, i) * dg * 0.5f;
            const float mid = (x[0] + x[1]) * 0.5f, side = (x[0] - x[1]) * 0.5f;

            if (set.linked)
            {
                const float peak = std::max (std::abs (l0 + l1), std::abs (l0 - l1));
                const float lg = gainOf (feedback ? (peak * linkedGain) * mk : peak, 0);
                linkedGain = lg;
                for (int c = 0; c < 2; ++c)
                    g[c] = raised (lg, exponents[c]);
            }
            else
            {
                const float lm = std::abs ((l0 + l1) * keyWeights[0]), ls = std::abs ((l0 - l1) * keyWeights[1]);
                g[0] = gainOf (feedback ? (lm * gains[0]) * mk : lm, 0);
                g[1] = gainOf (feedback ? (ls * gains[1]) * mk : ls, 1);
            }

            // With feedback this points at gains itself, so storing g there has to wait until both
            // wet products are computed.
            const float* applied = feedback ? gains : g;
            const float wetMid = ((mid * applied[0]) * mk) * a, wetSide = ((side * applied[1]) * mk) * a;
            buffer.setSample (0, i, ((wetSide + wetMid) * wt + (side + mid) * dry) * ms);
            buffer.setSample (1, i, ((-wetSide + wetMid) * wt + (-side + mid) * dry) * ms);
            gains[0] = g[0];
            gains[1] = g[1];
        }

        // Sends the detector key to the output in place of the audio. No curve or follower runs;
        // of the ramps only the detector gain and, when unlinked, the balance weights are heard.
        void audition (juce::AudioBuffer<float>& buffer, int i)
        {
            const float dg = detectorGain.current;
            const float k[2] { key (buffer, 0, i), key (buffer, 1, i) };
            const float u0 = set.linked ? 1.0f : keyWeights[0], u1 = set.linked ? 1.0f : keyWeights[1];

            if (lookAhead)
            {
                // Read before the slot is overwritten: the value is 9600 samples old, so the
                // audition is as late as the audio in the other look-ahead modes.
                const float kd0 = keyDelay[0][(size_t) writeIndex], kd1 = keyDelay[1][(size_t) writeIndex];
                for (int c = 0; c < 2; ++c)
                    keyDelay[c][(size_t) writeIndex] = dg * k[c];

                if (midSide)
                {
                    const float mid = ((kd0 + kd1) * 0.5f) * u0, side = ((kd0 - kd1) * 0.5f) * u1;
                    buffer.setSample (0, i, side + mid);
                    buffer.setSample (1, i, -side + mid);
                }
                else
                {
                    buffer.setSample (0, i, u0 * kd0);
                    buffer.setSample (1, i, u1 * kd1);
                }

                writeIndex = (writeIndex + 1) % length;
                for (int c = 0; c < 2; ++c)
                    lookAheadIndex[c] = (offset[c] + writeIndex) % length;
                return;
            }

            if (! midSide)
            {
                buffer.setSample (0, i, k[0] * (u0 * dg));
                buffer.setSample (1, i, k[1] * (u1 * dg));
                return;
            }

            const float hd = dg * 0.5f;
            const float k0 = k[0] * hd, k1 = k[1] * hd;
            const float mid = (k0 + k1) * u0, side = (k0 - k1) * u1;
            buffer.setSample (0, i, side + mid);
            buffer.setSample (1, i, -side + mid);
        }

        //==============================================================================
        /** The ring of channel c: the new gain at the look-ahead slot, the ring lowered along
            straight segments when it fell; returns the gain of the audio leaving now. */
        float rampRing (int c, float gain)
        {
            auto& r = ring[c];
            auto& q = segments[c];
            const int w = writeIndex, j = lookAheadIndex[c];
            const auto fromRead = [this, w] (int slot) { return (slot - w + length) % length; };

            // While the look-ahead shrinks, the look-ahead slot can move back over pending ends:
            // those segments are dropped (a span measured from them would wrap the whole ring).
            while (! q.empty())
            {
                // Going from 25 ms to 1 ms takes the look-ahead from 1200 samples to 48 at -2.25 a
                // sample while the read slot moves on by 1, so the look-ahead slot steps back over
                // ends set earlier. An end on the read slot itself is used up and goes too.
                const int end = fromRead ((q.back().start + q.back().length) % length);
                if (end > 0 && end < fromRead (j))
                    break;
                q.pop_back();
            }

            r[(size_t) j] = gain;

            // True only on a channel's first look-ahead sample, when both indices are 0 and the
            // gain just stored is the one returned. Afterwards the offset is at least 1.
            if (offset[c] <= 0)
            {
                offset[c] = lookAheadSamples;
                return r[(size_t) w];
            }

            const int p = (j == 0 ? length : j) - 1;
            if (r[(size_t) p] > r[(size_t) j])
            {
                // Finds a straight way down from the slot being read. With an offset of 4, a ring
                // of 1s and a gain of 0.6, the slope is -0.1 and slots 1 to 3 become 0.9, 0.8 and
                // 0.7. One sample later a gain of 0.2 needs (0.2 - 0.9) / 4 = -0.175 from slot 1.
                int e = w;
                const auto distance = [this, j] (int from) { return j > from ? j - from : length - from + j; };
                int f = distance (e);
                float slope = (gain - r[(size_t) e]) / (float) f;
                bool replaced = false;

                for (size_t h = 0; h < q.size(); ++h)
                {
                    // A pending segment flatter than the new line would come down too late, so it
                    // and those after it give way to one line. In the example -0.1 > -0.175, so it
                    // is replaced. A gain of 0.55 would need only -0.0875: the old segment stays,
                    // and the search goes on from its end, slot 4, with -0.05.
                    if (q[h].slope > slope)
                    {
                        q[h] = { slope, e, f, f };
                        q.resize (h + 1);
                        replaced = true;
                        break;
                    }
                    e = q[h].start + q[h].length; // the segment's end slot
                    e %= length;
                    f = distance (e);
                    slope = (gain - r[(size_t) e]) / (float) f;
                }

                if (! replaced)
                    q.push_back ({ slope, e, f, f });

                const auto& last = q.back();
                const float startGain = r[(size_t) last.start];
                // The end slot already holds its gain, so the loop stops before it. The minimum
                // keeps slots that are lower already: a ramp never lifts a gain.
                for (int o = 1; o < last.length; ++o)
                {
                    auto& slot = r[(size_t) ((last.start + o) % length)];
                    slot = std::min (slot, (float) o * last.slope + startGain);
                }
            }

            const float due = r[(size_t) w];
            // A growing look-ahead jumps over slots, about 2.06 a sample on the way from 3 ms to
            // 25 ms. Those get no gain of their own, so they must hold 1 unless a segment lowers
            // them.
            r[(size_t) w] = 1.0f;

            // Only the front segment counts down, since each later one starts where the one before
            // it ends.
            if (! q.empty() && --q.front().remaining <= 0)
                q.erase (q.begin());

            // Reaches lookAheadIndex at the end of lookAheadSample(), so a change of look-ahead
            // takes effect on the next sample.
            offset[c] = lookAheadSamples;
            return due;
        }

        /** The gains the look-ahead detection finds for the key at the look-ahead slots. */
        void detectLookAhead (float* g)
        {
            const float mk = makeup.current;
            // These slots lie `offset` samples ahead of the audio leaving now: at 3 ms the key is
            // 9600 - 144 = 9456 samples old, the audio 9600.
            const float kd0 = keyDelay[0][(size_t) lookAheadIndex[0]], kd1 = keyDelay[1][(size_t) lookAheadIndex[1]];

            if (! midSide)
            {
                if (set.linked)
                {
                    const float peak = std::max (std::abs (kd0), std::abs (kd1));
                    // Unlike in plainSample(), the shared gain is kept without the balance
                    // exponents, so gains[0] can serve as the feedback gain; lookAheadSample()
                    // applies the exponents to what leaves the ring.
                    g[0] = g[1] = gainOf (feedback ? (gains[0] * peak) * mk : peak, 0);
                }
                else
                {
                    const float kd[2] { kd0, kd1 };
                    for (int c = 0; c < 2; ++c)
                    {
                        const float level = std::abs (kd[c]) * keyWeights[c];
                        // In the look-ahead routines the make-up gain enters the feedback level
                        // only when linked; the unlinked branches use the gain alone.
                        g[c] = gainOf (feedback ? gains[c] * level : level, c);
                    }
                }
            }
            else if (set.linked)
            {
                const float peak = std::max (std::abs (kd0 + kd1) * 0.5f, std::abs (kd0 - kd1) * 0.5f);
                g[0] = g[1] = gainOf (feedback ? (peak * gains[0]) * mk : peak, 0);
            }
            else
            {
                const float lm = (std::abs (kd0 + kd1) * keyWeights[0]) * 0.5f, ls = (std::abs (kd0 - kd1) * keyWeights[1]) * 0.5f;
                g[0] = gainOf (feedback ? lm * gains[0] : lm, 0);
                g[1] = gainOf (feedback ? gains[1] * ls : ls, 1);
            }
        }

        void lookAheadSample (juce::AudioBuffer<float>& buffer, int i, const float* g)
        {
            const float a = audioGain.current, dg = detectorGain.current, mk = makeup.current, ms = master.current;
            const float wt = wet.current;
            const float x[2] { buffer.getSample (0, i), buffer.getSample (1, i) };
            const float k[2] { key (buffer, 0, i), key (buffer, 1, i) };

            float due[2];
            for (int c = 0; c < 2; ++c)
            {
                // With feedback the ring takes the gain in use; the new one applies from the next sample.
                due[c] = rampRing (c, feedback ? gains[c] : g[c]);
                if (set.linked)
                    due[c] = raised (due[c], exponents[c]);
            }

            const float d[2] { audioDelay[0][(size_t) writeIndex], audioDelay[1][(size_t) writeIndex] };

            if (! midSide)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (((mk * wt) * due[c]) * (d[c] * a) + d[c] * dry) * ms);
            }
            else
            {
                const float mid = (d[1] + d[0]) * 0.5f, side = (d[0] - d[1]) * 0.5f;
                const float wetMid = ((due[0] * mid) * mk) * a, wetSide = ((due[1] * side) * mk) * a;
                buffer.setSample (0, i, ((wetSide + wetMid) * wt + (side + mid) * dry) * ms);
                buffer.setSample (1, i, ((-wetSide + wetMid) * wt + (-side + mid) * dry) * ms);
            }

            for (int c = 0; c < 2; ++c)
            {
                audioDelay[c][(size_t) writeIndex] = x[c];
                // The detector gain is applied on the way in and the audio gain on the way out, so
                // a detector ramp reaches detection only after the delay, while an audio ramp acts
                // at once.
                keyDelay[c][(size_t) writeIndex] = k[c] * dg;
            }

            writeIndex = (writeIndex + 1) % length;
            for (int c = 0; c < 2; ++c)
            {
                lookAheadIndex[c] = (offset[c] + writeIndex) % length;
                gains[c] = g[c];
            }
        }

    private:
        // One straight piece of the gain's way down, in ring slots. `remaining` counts the samples
        // until the read slot reaches its end, once the segment is at the front.
        struct Segment
        {
            float slope;
            int start, length, remaining;
        };

        Settings set;
        bool midSide = false, lookAhead = false, feedback = false;
        int kind = 0;
        Curve curve;
        Follower follower;
        Ramp audioGain, detectorGain, makeup, master, wet, threshold, balance;
        float dry = 1.0f, dryTarget = 0.0f, wetValue = 0.0f;
        bool lanes[5] {};
        bool transition = false, rampsRunning = false, firstBlock = true, balanceActive = false, thresholdActive = false;
        float exponents[2] { 1, 1 }, keyWeights[2] { 1, 1 };
        float gains[2] { 1, 1 }, linkedGain = 1.0f;
        juce::dsp::IIR::Filter<float> filters[2];

        int length = 0, writeIndex = 0;
        int lookAheadIndex[2] { 0, 0 }, offset[2] { 0, 0 };
        int lookAheadTarget = 1, lookAheadSamples = 1, lookAheadRemaining = 0;
        float lookAheadPosition = 1.0f, lookAheadStep = 0.0f;
        bool lookAheadActive = false;
        std::vector<float> audioDelay[2], keyDelay[2], ring[2];
        std::vector<Segment> segments[2];
    };

    //==============================================================================
    /** Noise in steps of level, partly shared between the channels; exact floats from integers. */
    juce::AudioBuffer<float> makeProgramme()
    {
        juce::AudioBuffer<float> signal (2, totalSamples);
        std::mt19937 random (4711);
        // The top 24 bits of a draw, less 2^23 and divided by 2^23, give values from -1 to just
        // below 1 that a float holds without rounding.
        const auto noise = [&random] { return (float) ((int) (random() >> 8) - (1 << 23)) / (float) (1 << 23); };
        float gain = 0.0f;

        for (int i = 0; i < totalSamples; ++i)
        {
            // Each 31.25 ms brings a new level between 10/1024 and 909/1024, about -40 to -1 dB,
            // which gives both attack and release work to do.
            if (i % 1500 == 0)
                gain = (float) (10 + (int) (random() % 900u)) / 1024.0f;
            const float common = noise();
            signal.setSample (0, i, gain * (0.7f * common + 0.3f * noise()));
            signal.setSample (1, i, gain * (0.5f * common + 0.5f * noise()));
        }

        return signal;
    }

    struct Variant
    {
        const char* name;
        float ratioControl;
        float balanceDb;
        bool levelFollower;
        bool filter;
        float holdControl;
        bool lookAheadChange;
    };

    // Ratio control 5 is about 5.2:1; 8.85 is the negative ratio -2.
    const Variant variants[] = {
        { "plain",           5.0f,   0.0f, false, false, 0.0f,  false },
        { "negativeRatio",   8.85f,  0.0f, false, false, 0.0f,  false },
        { "balance+96",      5.0f,  96.0f, false, true,  0.0f,  false },
        { "balance-96",      5.0f, -96.0f, true,  false, 60.0f, false },
        { "balance+40",      5.0f,  40.0f, true,  true,  0.0f,  true },
    };

    double rms (const std::vector<float>& v)
    {
        double sum = 0.0;
        for (float x : v)
            sum += (double) x * x;
        return std::sqrt (sum / (double) v.size());
    }
}

TEST (ReferenceModel, EngineRendersWhatThePlainModelRendersInEveryModeLinkedAndUnlinked)
{
    using namespace ParameterIDs;
    const auto programme = makeProgramme();

    for (int mode = 0; mode < 12; ++mode)
        for (const bool linked : { false, true })
            for (const auto& variant : variants)
            {
                SCOPED_TRACE ("mode " + std::to_string (mode) + (linked ? " linked " : " ") + variant.name);

                ProcessorFixture fixture ({ 2, ProcessorFixture::SideChain::disabled, rate, blockSize });
                auto& engine = fixture.engine();
                const bool audition = mode % 3 == 2;

                fixture.setParameter (THRESHOLD_ID, -24.0f);
                fixture.setParameter (RATIO_ID, variant.ratioControl);
                fixture.setParameter (KNEE_ID, 0.5f);
                fixture.setParameter (ATTACK_ID, 2.0f);
                fixture.setParameter (RELEASE_ID, 60.0f);
                fixture.setParameter (AUTO_REL_ID, 0.0f);
                fixture.setParameter (DIODE_ID, -0.7f);
                fixture.setParameter (HOLD_ID, variant.holdControl);
                fixture.setParameter (FOLLOWER_ID, variant.levelFollower ? 0.0f : 1.0f);
                fixture.setParameter (INPUT_ID, 3.0f);
                fixture.setParameter (OUTPUT_ID, 4.0f);
                fixture.setParameter (MASTER_ID, -2.0f);
                fixture.setParameter (DRYWET_ID, 80.0f);
                fixture.setParameter (CH_BALLANCE_ID, variant.balanceDb);
                // The frequency and type must agree with the 300 Hz high-pass that Model builds,
                // as Settings carries neither.
                fixture.setParameter (FILTER_FREQ_ID, 300.0f);
                fixture.setParameter (FILTER_TYPE_ID, 0.0f);
                fixture.setParameter (FILTER_ON_OFF_ID, variant.filter ? 1.0f : 0.0f);
                fixture.setParameter (CHAN_TYPE_ID, (mode % 6) >= 3 ? 1.0f : 0.0f);
                fixture.setParameter (FEEDBACK_ID, mode % 3 == 1 ? 1.0f : 0.0f);
                fixture.setParameter (CH_LINK_ID, linked ? 1.0f : 0.0f);
                fixture.setProperty (StateIDs::SIDECHAIN_SET_ID, false);
                fixture.setProperty (StateIDs::INP_SLIDER_ID, false);
                fixture.setProperty (StateIDs::AUDITION_ID, audition);
                fixture.setProperty (StateIDs::AHE_ON_OFF_ID, mode >= 6);
                fixture.setProperty (StateIDs::AHE_ID, 3.0);
                fixture.setParameter (ON_OFF_ID, 1.0f);

                Settings s;
                s.mode = mode;
                s.linked = linked;
                // Read back after the controls are set, so the model works with the engine's own
                // conversions of ratio, times and gains; the comparison covers the processing, not
                // those conversions.
                s.ratio = engine.ratio.load();
                s.thresholdDb = engine.thresholdDb.load();
                s.knee = 0.5f;
                s.attackMs = engine.attackMs.load();
                s.releaseMs = engine.releaseMs.load();
                s.diode = engine.diode.load();
                s.holdMs = engine.holdMs.load();
                s.levelFollower = variant.levelFollower;
                s.balanceDb = variant.balanceDb;
                s.filter = variant.filter;
                s.lookAheadMs = engine.lookAheadMs.load();
                s.inputGain = engine.inputGain.load();
                s.makeupGain = engine.makeupGain.load();
                s.masterGain = engine.masterGain.load();
                s.wet = engine.wetSetting.load();
                s.dry = engine.drySetting.load();
                Model model (s);

                std::vector<float> modelOut, difference;
                auto buffer = fixture.makeBuffer (blockSize);
                juce::AudioBuffer<float> reference (2, blockSize);

                for (int start = 0, block = 0; start < totalSamples; start += blockSize, ++block)
                {
                    bool startsRamps = block == 0;
                    // The look-ahead grows from 144 to 1200 samples, then shrinks to 48. The first
                    // change comes at sample 10240, once the 9600-slot delay has filled, and the
                    // second long after the 512-sample glide is over. In the model only the
                    // look-ahead modes other than audition render it.
                    if (variant.lookAheadChange && (block == 40 || block == 100))
                    {
                        const double ms = block == 40 ? 25.0 : 1.0;
                        fixture.setProperty (StateIDs::AHE_ID, ms);
                        model.lookAheadMs = (float) ms;
                        model.lookAheadChanged = true;
                        startsRamps = true;
                    }

                    for (int c = 0; c < 2; ++c)
                    {
                        buffer.copyFrom (c, 0, programme, c, start, blockSize);
                        reference.copyFrom (c, 0, programme, c, start, blockSize);
                    }

                    fixture.process (buffer);
                    model.process (reference, startsRamps);

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                        {
                            // Channel 0 of a block goes in before channel 1, so each block adds
                            // 512 entries: index 1300 is block 2, channel 1, sample 20.
                            modelOut.push_back (reference.getSample (c, i));
                            difference.push_back (buffer.getSample (c, i) - reference.getSample (c, i));
                        }
                }

                const double outputRms = rms (modelOut);
                // Two silent outputs would agree perfectly and pass the next check, so the model
                // has to render something.
                EXPECT_GT (outputRms, 1.0e-3);
                // The reported index is the first entry off by more than a thousandth of the
                // output's RMS, ten times the RMS difference allowed. If no entry is that far off,
                // it equals their number, 96256.
                EXPECT_LE (rms (difference), 1.0e-4 * outputRms) << "relative " << rms (difference) / outputRms << " first large difference at "
                    << (std::find_if (difference.begin(), difference.end(), [outputRms] (float d) { return std::abs (d) > 1.0e-3 * outputRms; }) - difference.begin());
            }
}

