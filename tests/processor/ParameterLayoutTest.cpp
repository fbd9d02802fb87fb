/*
 * Pins down the parameter list a host sees and the mapping between the ratio control and the
 * compression ratio. The first test walks the processor's parameters alongside a table, comparing
 * identity, type, range and default by index. The other two check both directions of the ratio
 * mapping, mostly to within two steps of float precision as measured by ulpDistance.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
    // Distance in units of the last place between two floats.
    int64_t ulpDistance (float a, float b)
    {
        // Float bits read as integers grow with the value for positive numbers but run backwards
        // for negative ones. Subtracting a negative pattern from 0x80000000 turns those round, so
        // -0.0 maps to 0, the smallest negative to -1, and distances across zero count correctly.
        int32_t ia, ib;
        std::memcpy (&ia, &a, 4);
        std::memcpy (&ib, &b, 4);
        if (ia < 0)
            ia = int32_t (0x80000000) - ia;
        if (ib < 0)
            ib = int32_t (0x80000000) - ib;
        // Widened first, since two 32-bit values of opposite sign can differ by more than 32 bits
        // hold.
        return std::llabs ((int64_t) ia - (int64_t) ib);
    }

    enum class Kind
    {
        floating,
        integer,
        boolean
    };

    // One row for each parameter. Interval and skew are compared only for floating rows.
    struct Expected
    {
        const char* id;
        Kind kind;
        // The default is given before snapping: the ratio's 4.2144203 reaches the host as 4.2144
        // with its step of 0.0001, hence a tolerance of half an interval.
        float start, end, interval, skew, defaultValue;
    };

    // Row order is the host's index order, so a moved or inserted parameter shifts all rows after
    // it. The skews place a chosen value at mid travel: 30 of 250 for attack, 300 of 2500 for
    // release and 1000 for the filter frequency.
    const Expected expectedLayout[] = {
        { "INPUT_ID", Kind::floating, -24, 24, 0.01f, 1, 0 },
        { "OUTPUT_ID", Kind::floating, -24, 24, 0.01f, 1, 0 },
        { "FEEDBACK_ID", Kind::boolean, 0, 1, 1, 1, 0 },
        { "THRESHOLD_ID", Kind::floating, -60, 0, 0.01f, 1, -6 },
        { "RATIO_ID", Kind::floating, 0, 9.9f, 0.0001f, 1, 4.2144203f },
        { "KNEE_ID", Kind::floating, 0, 1.92f, 0.001f, 1, 0 },
        { "ATTACK_ID", Kind::floating, 0, 250, 0.001f, 0.32691556f, 10 },
        { "RELEASE_ID", Kind::floating, 0, 2500, 0.001f, 0.32691556f, 100 },
        { "AUTO_REL_ID", Kind::boolean, 0, 1, 1, 1, 0 },
        { "HOLD_ID", Kind::floating, 0, 200, 0.01f, 1, 0 },
        { "FOLLOWER_ID", Kind::integer, 0, 1, 1, 1, 1 },
        { "DIODE_ID", Kind::floating, -1, -0.4f, 0.01f, 1, -0.7f },
        { "FILTER_FREQ_ID", Kind::floating, 15, 20000, 0.1f, 0.23027414f, 15 },
        { "FILTER_TYPE_ID", Kind::integer, 0, 2, 1, 1, 0 },
        { "FILTER_ON_OFF_ID", Kind::boolean, 0, 1, 1, 1, 0 },
        { "CHAN_TYPE_ID", Kind::boolean, 0, 1, 1, 1, 0 },
        { "CH_BALLANCE_ID", Kind::floating, -96, 96, 0.01f, 1, 0 },
        { "CH_LINK_ID", Kind::boolean, 0, 1, 1, 1, 0 },
        { "DRYWET_ID", Kind::floating, 0, 100, 0.1f, 1, 100 },
        { "MASTER_ID", Kind::floating, -24, 24, 0.01f, 1, 0 },
        { "ON_OFF_ID", Kind::boolean, 0, 1, 1, 1, 1 },
    };
}

TEST (ParameterLayout, HostSeesTheTwentyOneParametersInOrderWithTheirRangesAndDefaults)
{
    QorWrenAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Stops here on a wrong count, since the loop indexes both tables by the same number.
    ASSERT_EQ (params.size(), 21);

    for (int i = 0; i < 21; ++i)
    {
        const auto& e = expectedLayout[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), ParameterIDs::all[(size_t) i].name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->getLabel().isEmpty());

        switch (e.kind)
        {
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); break;
            case Kind::integer: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr); break;
            case Kind::boolean: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
        }

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        if (e.kind == Kind::floating)
        {
            EXPECT_EQ (range.interval, e.interval);
            EXPECT_EQ (range.skew, e.skew);
        }
        // The host sees the default snapped to the parameter's step.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 0.5f * e.interval + 1.0e-6f);
    }
}

// Up to 7 the ratio is 10^(v / 7), so 3.5 gives about 3.162. It climbs to 10000 at 8, turns
// negative above, and from 9 on is v - 10.
TEST (RatioMapping, ControlValueToRatioMatchesTheTableWithinTwoUlp)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, 1.0f },
        { 3.5f, 3.1622777f },
        { 4.2144203f, 4.0000005f },
        { 7.0f, 10.0f },
        { 7.5f, 18.549927f },
        { 7.99f, 96.17654f },
        { 7.9995f, 10000.0f },
        { 8.0f, 10000.0f },
        { 8.5f, -10.0f },
        { 9.0f, -1.0f },
        { 9.5f, -0.5f },
        { -0.5f, -10.5f },
    };
    for (const auto& [v, ratio] : cases)
    {
        SCOPED_TRACE (v);
        EXPECT_LE (ulpDistance (ratioFromControlValue (v), ratio), 2) << ratioFromControlValue (v);
    }
    // Subtracting 10 from 9.9f cancels leading digits and leaves an error of about 4e-7, dozens of
    // float steps at 0.1, so an absolute tolerance is used.
    EXPECT_NEAR (ratioFromControlValue (9.9f), -0.1f, 1.0e-6f);
    // NaN comes out as NaN, so a caller has to reject it beforehand.
    EXPECT_TRUE (std::isnan (ratioFromControlValue (std::numeric_limits<float>::quiet_NaN())));
}

// Ratios from 1 to 10 map to 7 * log10(ratio), so 4 gives 4.2144. The ends are clamped: 0.5 lands
// on 0 like 1, and 100, 10000 and -100 all share position 8.
TEST (RatioMapping, RatioToKnobPositionIsTheInverseAtTheTablePoints)
{
    const std::pair<float, float> cases[] = {
        { 0.5f, 0.0f },
        { 1.0f, 0.0f },
        { 2.0f, 2.1072102f },
        { 4.0f, 4.2144203f },
        { 10.0f, 7.0f },
        { 50.0f, 7.8228488f },
        { 99.99f, 7.9994864f },
        { 100.0f, 8.0f },
        { 10000.0f, 8.0f },
        { -0.5f, 9.5f },
        { -1.0f, 9.0f },
        { -10.0f, 8.5f },
        { -100.0f, 8.0f },
    };
    for (const auto& [ratio, v] : cases)
    {
        SCOPED_TRACE (ratio);
        EXPECT_LE (ulpDistance (ratioToKnobPosition (ratio), v), 2) << ratioToKnobPosition (ratio);
    }
    EXPECT_NEAR (ratioToKnobPosition (-99.98f), 8.00004f, 1.0e-5f);
}
