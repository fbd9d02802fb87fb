#pragma once

#include <array>

/** One second-order section in transposed direct form II, for the side-chain key.

    It computes exactly what the framework's IIR filter computes for a second-order design (the
    same normalisation by a0, the same products and sums in the same order), but inline and with
    a fixed-size state: the framework's filter costs an out-of-line call and a coefficient
    indirection per sample, which the key path of every routine pays.

    Threads: audio thread only, except setCoefficients and reset, which the owner calls while no
    block runs or from the audio thread itself. */
class SideChainBiquad
{
public:
    /** b0 b1 b2 a0 a1 a2, as the framework's designs return them. */
    using Design = std::array<float, 6>;

    /** Takes a design, divided by a0 (a zero a0 gives all-zero coefficients); keeps the state. */
    void setCoefficients (const Design& design) noexcept
    {
        const float a0 = design[3];
        const float a0Inv = a0 != 0.0f ? 1.0f / a0 : 0.0f;

        b0 = design[0] * a0Inv;
        b1 = design[1] * a0Inv;
        b2 = design[2] * a0Inv;
        a1 = design[4] * a0Inv;
        a2 = design[5] * a0Inv;
    }

    /** The normalised coefficients b0 b1 b2 a1 a2. */
    std::array<float, 5> getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

    float processSample (float input) noexcept
    {
        const float output = (b0 * input) + s1;
        s1 = (b1 * input) - (a1 * output) + s2;
        s2 = (b2 * input) - (a2 * output);
        return output;
    }

    /** processSample over `count` samples, with the state in registers (stores to `out` could
        otherwise alias it and force a reload per sample). */
    void processSamples (const float* in, float* out, int count) noexcept
    {
        auto local = *this;

        for (int i = 0; i < count; ++i)
            out[i] = local.processSample (in[i]);

        s1 = local.s1;
        s2 = local.s2;
    }

    /** processSamples for two channels side by side, so that one chain runs while the other waits. */
    static void processSamples (SideChainBiquad& first, SideChainBiquad& second,
                                const float* inFirst, const float* inSecond,
                                float* outFirst, float* outSecond, int count) noexcept
    {
        auto a = first;
        auto b = second;

        for (int i = 0; i < count; ++i)
        {
            outFirst[i] = a.processSample (inFirst[i]);
            outSecond[i] = b.processSample (inSecond[i]);
        }

        first.s1 = a.s1;
        first.s2 = a.s2;
        second.s1 = b.s1;
        second.s2 = b.s2;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    /** States at most 1e-8 in magnitude, and NaN, become 0, so the filter never runs on
        denormals or stays NaN. */
    void snapToZero() noexcept
    {
        snap (s1);
        snap (s2);
    }

private:
    static void snap (float& x) noexcept
    {
        if (! (x < -1.0e-8f || x > 1.0e-8f))
            x = 0.0f;
    }

    // Pass-through until a design is set.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
