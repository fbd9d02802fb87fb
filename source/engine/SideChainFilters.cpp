#include "engine/EngineCore.h"

#include <cmath>

namespace
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

    // The bilinear designs need a frequency strictly below half the sample rate; at rates below 40 kHz
    // the top of the frequency range would otherwise give an invalid biquad.
    constexpr double highestDesignFraction = 0.49;

    constexpr float passQ = 0.5f;
    constexpr float bandQ = 1.0f;

    /** A first-order design written as a biquad (b2 = a2 = 0), so that every filter keeps a
    second-order state and a later second-order design never reallocates it. */
    EngineCore::FilterDesign asBiquad (const std::array<float, 4>& firstOrder) noexcept
    {
        return { firstOrder[0], firstOrder[1], 0.0f, firstOrder[2], firstOrder[3], 0.0f };
    }

    void install (EngineCore::Filter& filter, const EngineCore::FilterDesign& design)
    {
        filter.setCoefficients (design);
        filter.reset();
    }
} // namespace

EngineCore::FilterDesign EngineCore::makeFilterDesign (int type, double rate, float frequency, float q) noexcept
{
    const float f = juce::jlimit (1.0f, (float) (rate * highestDesignFraction), frequency);

    switch (type)
    {
        case 1: return Designs::makeBandPass (rate, f, q);
        case 2: return Designs::makeLowPass (rate, f, q);
        default: return Designs::makeHighPass (rate, f, q);
    }
}

void EngineCore::installPlaceholderFilters()
{
    // Stand-ins for 48 kHz until a filter setting is taken over at the real rate.
    constexpr double rate = 48000.0;

    install (highPassFilters[0], makeFilterDesign (0, rate, 15.0f, 0.5f));
    install (highPassFilters[1], asBiquad (Designs::makeFirstOrderHighPass (rate, 20.0f)));
    install (lowPassFilters[0], makeFilterDesign (2, rate, 20000.0f, 0.5f));
    install (lowPassFilters[1], makeFilterDesign (2, rate, 20000.0f, 0.5f));
    install (bandPassFilters[0], makeFilterDesign (1, rate, 1000.0f, 1.0f));
    install (bandPassFilters[1], makeFilterDesign (1, rate, 1000.0f, 0.5f));
}

void EngineCore::rebuildSideChainFilters() noexcept
{
    const float frequency = filterFrequency.load (std::memory_order_relaxed);

    if (! (sampleRate > 0.0) || ! std::isfinite (frequency))
        return;

    const auto highPass = makeFilterDesign (0, sampleRate, frequency, passQ);
    const auto lowPass = makeFilterDesign (2, sampleRate, frequency, passQ);
    const auto bandPass = makeFilterDesign (1, sampleRate, frequency, bandQ);

    // Both channels, whatever the processed count: a mono main bus with a stereo side chain still
    // filters key channel 1. The states are kept.
    for (size_t c = 0; c < 2; ++c)
    {
        highPassFilters[c].setCoefficients (highPass);
        lowPassFilters[c].setCoefficients (lowPass);
        bandPassFilters[c].setCoefficients (bandPass);
    }
}

EngineCore::FilterPair* EngineCore::filterPairForType (int type) noexcept
{
    switch (type)
    {
        case 0: return &highPassFilters;
        case 1: return &bandPassFilters;
        case 2: return &lowPassFilters;
        default: return activeFilters;
    }
}

void EngineCore::cleanActiveFilterStates() noexcept
{
    // NaN and states decayed to at most 1e-8 become 0, so filters never run on denormals or NaN.
    for (auto& filter : *activeFilters)
        filter.snapToZero();
}

void EngineCore::resetFilterStates() noexcept
{
    for (auto* pair : { &highPassFilters, &lowPassFilters, &bandPassFilters })
        for (auto& filter : *pair)
            filter.reset();
}
