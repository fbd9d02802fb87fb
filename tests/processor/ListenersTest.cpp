/*
 * Checks how a changed parameter or state property reaches the engine, first through the plain
 * conversion functions, then through a processor held by ProcessorFixture. A listener stores the
 * setting, may point a ramp at it and raises flags; most tests read these atomics straight after
 * setParameter or setProperty, without running audio. Tests that look for fresh requests call
 * clearRequests first, so that an older flag cannot satisfy them. Only the channel test and the
 * last test process blocks, because balance weights and the compressed level need audio to move.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "processor/ListenerConversions.h"
#include "processor/ParameterLayout.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>

using namespace ParameterIDs;

// The level is rounded to 0.01 dB, then raised as 10^(dB / 20): -6.004 and -6.0 both count as
// -6.00 and share one gain, and 24 gives 10^1.2, about 15.849.
TEST (ListenerConversions, DecibelsBecomeGainsRoundedToHundredthsInSinglePrecision)
{
    // 0.015f times 100 lands on exactly 1.5 in float and rounds up to 2 hundredths, while double
    // keeps about 1.49999997 and rounds down. Widening the arithmetic would therefore change
    // gains.
    const std::pair<float, float> cases[] = {
        { -6.004f, 0.50118721f },
        { -6.0f, 0.50118721f },
        { 24.0f, 15.848933f },
        { 0.015f, 1.0023053f }, // 0.02 dB: in double precision it would round to 0.01 dB
        { 0.0f, 1.0f },
        { -24.0f, 0.063095734f },
    };

    for (const auto& [db, gain] : cases)
    {
        SCOPED_TRACE (db);
        EXPECT_FLOAT_EQ (dbToGain (db), gain);
    }
}

// Wet is rounded to three decimals and the pair still adds up to one: 33.33 % gives 0.333 and
// 0.667.
TEST (ListenerConversions, DryWetPercentSplitsIntoThousandths)
{
    const std::tuple<float, float, float> cases[] = {
        { 33.33f, 0.333f, 0.667f },
        { 100.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f },
        { 50.0f, 0.5f, 0.5f },
    };

    for (const auto& [percent, wet, dry] : cases)
    {
        SCOPED_TRACE (percent);
        const auto fractions = dryWet (percent);
        EXPECT_FLOAT_EQ (fractions.wet, wet);
        EXPECT_FLOAT_EQ (fractions.dry, dry);
    }
}

// The control is far from linear in time: 0.1 and 200 give back their own number, but 44 yields
// only about 1 ms and 100 about 6.7 ms.
TEST (ListenerConversions, HoldControlBecomesMilliseconds)
{
    const std::pair<float, float> cases[] = {
        { 0.1f, 0.1f },
        { 0.11307f, 0.2253f },
        { 1.0f, 0.2322f },
        { 44.0f, 1.0001f },
        { 100.0f, 6.6993f },
        { 200.0f, 200.0f },
    };

    for (const auto& [control, ms] : cases)
    {
        SCOPED_TRACE (control);
        EXPECT_NEAR (holdMs (control), ms, 5e-5f); // the values are given to four decimals
    }
}

// The scale is (dB + 96) / 96, so -6 gives 90 / 96 = 0.9375 and -96 gives 0.
TEST (ListenerConversions, ThresholdMapsOntoTheNinetySixDecibelScale)
{
    EXPECT_FLOAT_EQ (normalisedThreshold (-6.0f), 0.9375f);
    EXPECT_FLOAT_EQ (normalisedThreshold (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (normalisedThreshold (-60.0f), 0.375f);
    EXPECT_FLOAT_EQ (normalisedThreshold (-96.0f), 0.0f);
}

// The second argument is the type in use, returned when the first is outside the known types: 3
// with 1 in use stays 1.
TEST (ListenerConversions, AnUnknownFilterTypeKeepsTheOneInUse)
{
    EXPECT_EQ (filterTypeFor (1, 0), 1);
    EXPECT_EQ (filterTypeFor (2, 1), 2);
    EXPECT_EQ (filterTypeFor (3, 1), 1);
    EXPECT_EQ (filterTypeFor (-1, 2), 2);
}

//==============================================================================
namespace
{
    // Lowers the engine's restart requests and change flags, so that a later check sees only what
    // the next change raised. Targets, settings and the curve's own settingsChanged are left
    // alone.
    void clearRequests (EngineCore& e)
    {
        for (auto* ramp : { &e.audioInputGainRamp, &e.detectorGainRamp, &e.makeupRamp, &e.masterRamp, &e.balanceRamp, &e.thresholdRamp })
            ramp->restartRequested.store (false);
        // This ramp has a wet and a dry target where the others have one, so it cannot join the
        // list above, whose pointers must share a type.
        e.wetDryRamp.restartRequested.store (false);

        for (auto* flag : { &e.parametersChanged, &e.detectorSettingsChanged, &e.followerChanged, &e.attackChanged,
                            &e.releaseChanged, &e.holdChanged, &e.diodeChanged, &e.autoReleaseChanged, &e.filterChanged,
                            &e.lookAheadChanged, &e.onOffTransitionRequest, &e.modeChanged })
            flag->store (false);
    }
}

// Settings and ramp targets are separate. While off, a change updates the setting alone; switching
// on copies the settings into the targets, so nothing set meanwhile is lost.
TEST (Listeners, WhileOffOnlySettingsChangeAndSwitchingOnTargetsThem)
{
    ProcessorFixture f;
    auto& e = f.engine();

    f.setParameter (ON_OFF_ID, 0.0f);
    EXPECT_FALSE (e.pluginOn.load());
    EXPECT_TRUE (e.onOffTransitionRequest.load());
    EXPECT_FLOAT_EQ (e.wetDryRamp.wetTarget.load(), 0.0f);
    EXPECT_FLOAT_EQ (e.wetDryRamp.dryTarget.load(), 1.0f);
    // Drops what the switch-off raised; otherwise the EXPECT_FALSE checks below could not speak
    // for the four changes alone.
    clearRequests (e);

    f.setParameter (INPUT_ID, 6.0f);
    f.setParameter (OUTPUT_ID, -6.0f);
    f.setParameter (MASTER_ID, 3.0f);
    f.setParameter (DRYWET_ID, 25.0f);

    EXPECT_FLOAT_EQ (e.inputGain.load(), dbToGain (6.0f));
    EXPECT_FLOAT_EQ (e.audioInputGainSetting.load(), dbToGain (6.0f));
    EXPECT_FLOAT_EQ (e.makeupGain.load(), dbToGain (-6.0f));
    EXPECT_FLOAT_EQ (e.masterGain.load(), dbToGain (3.0f));
    EXPECT_FLOAT_EQ (e.wetSetting.load(), 0.25f);
    EXPECT_FLOAT_EQ (e.drySetting.load(), 0.75f);

    // The targets still stand at unity although the stored input gain is already about 1.995 (6
    // dB).
    for (auto* ramp : { &e.audioInputGainRamp, &e.detectorGainRamp, &e.makeupRamp, &e.masterRamp })
    {
        EXPECT_FLOAT_EQ (ramp->target.load(), 1.0f);
        EXPECT_FALSE (ramp->restartRequested.load());
    }
    EXPECT_FLOAT_EQ (e.wetDryRamp.wetTarget.load(), 0.0f);
    EXPECT_FALSE (e.wetDryRamp.restartRequested.load());
    EXPECT_FALSE (e.parametersChanged.load());

    f.setParameter (ON_OFF_ID, 1.0f);
    EXPECT_TRUE (e.pluginOn.load());
    EXPECT_TRUE (e.processingActive.load());
    EXPECT_TRUE (e.onOffTransitionRequest.load());
    EXPECT_TRUE (e.parametersChanged.load());
    // With no external key selected, the one input gain feeds both the audio ramp and the detector
    // ramp.
    EXPECT_FLOAT_EQ (e.audioInputGainRamp.target.load(), dbToGain (6.0f));
    EXPECT_FLOAT_EQ (e.detectorGainRamp.target.load(), dbToGain (6.0f));
    EXPECT_FLOAT_EQ (e.makeupRamp.target.load(), dbToGain (-6.0f));
    EXPECT_FLOAT_EQ (e.masterRamp.target.load(), dbToGain (3.0f));
    EXPECT_FLOAT_EQ (e.wetDryRamp.wetTarget.load(), 0.25f);
    EXPECT_FLOAT_EQ (e.wetDryRamp.dryTarget.load(), 0.75f);

    // While on, a change ramps at once.
    clearRequests (e);
    f.setParameter (OUTPUT_ID, 2.0f);
    EXPECT_FLOAT_EQ (e.makeupRamp.target.load(), dbToGain (2.0f));
    EXPECT_TRUE (e.makeupRamp.restartRequested.load());
    EXPECT_TRUE (e.parametersChanged.load());
}

// With one channel, the mid/side, link and balance values are held back from the engine, and the
// number of channels at prepareToPlay decides whether they apply.
TEST (Listeners, ChannelSettingsWaitForTwoChannelsAndFollowThePreparedLayout)
{
    ProcessorFixture::Setup mono;
    mono.mainChannels = 1;
    ProcessorFixture f (mono);
    auto& e = f.engine();

    f.setParameter (CHAN_TYPE_ID, 1.0f);
    f.setParameter (CH_LINK_ID, 1.0f);
    f.setParameter (CH_BALLANCE_ID, 48.0f);

    EXPECT_EQ (e.midSideOn.load(), 0);
    EXPECT_FALSE (e.channelsLinked.load());
    EXPECT_FLOAT_EQ (e.balanceRamp.target.load(), 0.0f);

    // A stereo prepare applies what was set meanwhile.
    f.setup.mainChannels = 2;
    // The new layout has to be in place before prepareToPlay, which is where the waiting settings
    // are taken up.
    f.applyLayout();
    f.processor->prepareToPlay (48000.0, 512);

    EXPECT_EQ (e.midSideOn.load(), 1);
    EXPECT_TRUE (e.channelsLinked.load());
    EXPECT_FLOAT_EQ (e.balanceRamp.target.load(), 48.0f);
    EXPECT_TRUE (e.balanceRamp.restartRequested.load());
    EXPECT_EQ (e.processingMode.load(), midSide);

    // Blocks past the switch-on fade run the balance ramp, so its exponents and key weights leave unity.
    auto block = f.makeBuffer (512);
    for (int i = 0; i < 4; ++i)
        f.process (block);
    // These are preconditions: had the values never left their rest state, the checks after the
    // return to mono would pass without proving a reset. Four blocks of 512 samples at 48 kHz are
    // about 43 ms.
    ASSERT_NE (e.balanceRamp.current, 0.0f);
    ASSERT_NE (e.balanceExponents, (std::array<float, 2> { 1.0f, 1.0f }));
    ASSERT_NE (e.keyWeights, (std::array<float, 2> { 1.0f, 1.0f }));

    // Back to mono: nothing of the stereo settings lingers.
    f.setup.mainChannels = 1;
    f.applyLayout();
    f.processor->prepareToPlay (48000.0, 512);

    // The parameters are never set back here, so the neutral values come from the mono prepare
    // alone. The balance ramp must land on 0 at once, not glide there.
    EXPECT_EQ (e.midSideOn.load(), 0);
    EXPECT_FALSE (e.channelsLinked.load());
    EXPECT_EQ (e.processingMode.load(), leftRight);
    EXPECT_FLOAT_EQ (e.balanceRamp.target.load(), 0.0f);
    EXPECT_EQ (e.balanceRamp.current, 0.0f);
    EXPECT_FALSE (e.balanceRamp.active);
    EXPECT_EQ (e.balanceExponents, (std::array<float, 2> { 1.0f, 1.0f }));
    EXPECT_EQ (e.keyWeights, (std::array<float, 2> { 1.0f, 1.0f }));
}

// A host uses the reported latency to line up tracks, so it has to follow the switch in both
// directions without another prepareToPlay.
TEST (Listeners, TheLookAheadSwitchReportsTheDelayAsLatency)
{
    ProcessorFixture f;

    f.setProperty (StateIDs::AHE_ON_OFF_ID, true);
    EXPECT_EQ (f.processor->getLatencySamples(), 9600);
    EXPECT_TRUE (f.engine().lookAheadOn.load());
    EXPECT_EQ (f.engine().processingMode.load(), leftRightLookAhead);

    f.setProperty (StateIDs::AHE_ON_OFF_ID, false);
    EXPECT_EQ (f.processor->getLatencySamples(), 0);
    EXPECT_FALSE (f.engine().lookAheadOn.load());
}

// Two properties decide where the input gain goes: SIDECHAIN_SET_ID picks the key, and
// INP_SLIDER_ID moves the gain from the audio path to the detector.
TEST (Listeners, StatePropertiesSelectTheModeAndTheKey)
{
    ProcessorFixture f;
    auto& e = f.engine();

    f.setParameter (INPUT_ID, -6.0f);
    f.setProperty (StateIDs::SIDECHAIN_SET_ID, true);
    EXPECT_EQ (e.keySource.load(), 1);
    EXPECT_FLOAT_EQ (e.detectorGainSetting.load(), 1.0f); // an external key is not scaled
    EXPECT_FLOAT_EQ (e.audioInputGainSetting.load(), dbToGain (-6.0f));

    f.setProperty (StateIDs::AUDITION_ID, true);
    EXPECT_TRUE (e.auditionOn.load());
    EXPECT_EQ (e.processingMode.load(), leftRightAudition);

    f.setProperty (StateIDs::AHE_ID, 5.0);
    EXPECT_FLOAT_EQ (e.lookAheadMs.load(), 5.0f);
    EXPECT_TRUE (e.lookAheadChanged.load());

    // The stored -6 dB, a gain of about 0.501, now applies to the detector, even with the external
    // key still chosen, and the audio gain returns to 1. INPUT_ID itself is not touched again.
    f.setProperty (StateIDs::INP_SLIDER_ID, true);
    EXPECT_FLOAT_EQ (e.audioInputGainSetting.load(), 1.0f);
    EXPECT_FLOAT_EQ (e.detectorGainSetting.load(), dbToGain (-6.0f));
}

TEST (Listeners, DetectorAndFilterSettingsRaiseTheirFlags)
{
    ProcessorFixture f;
    auto& e = f.engine();

    // The flags are references because atomics cannot be copied. They point into the fixture's
    // engine, so the table must not outlive the fixture.
    struct Case
    {
        const juce::String& id;
        float value;
        std::atomic<bool>& flag;
        std::atomic<bool>& summary;
    };

    // Each value differs from the parameter's default, for example 20 against 10 for the attack,
    // so each row is a real change.
    const Case cases[] = {
        { ATTACK_ID, 20.0f, e.attackChanged, e.detectorSettingsChanged },
        { RELEASE_ID, 300.0f, e.releaseChanged, e.detectorSettingsChanged },
        { HOLD_ID, 44.0f, e.holdChanged, e.detectorSettingsChanged },
        { FOLLOWER_ID, 0.0f, e.followerChanged, e.detectorSettingsChanged },
        { DIODE_ID, -1.0f, e.diodeChanged, e.detectorSettingsChanged },
        { FILTER_FREQ_ID, 1000.0f, e.filterChanged, e.parametersChanged },
        { FILTER_TYPE_ID, 1.0f, e.filterChanged, e.parametersChanged },
        { FILTER_ON_OFF_ID, 1.0f, e.filterChanged, e.parametersChanged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Needed for each row: rows share flags, and one left up by the row before would hide a
        // listener that raises nothing.
        clearRequests (e);
        f.setParameter (c.id, c.value);
        EXPECT_TRUE (c.flag.load());
        EXPECT_TRUE (c.summary.load());
    }

    EXPECT_FLOAT_EQ (e.attackMs.load(), 20.0f);
    EXPECT_FLOAT_EQ (e.releaseMs.load(), 300.0f);
    EXPECT_NEAR (e.holdMs.load(), 1.0001f, 1e-4f);
    EXPECT_EQ (e.followerMode.load(), 0);
    EXPECT_FLOAT_EQ (e.diode.load(), -1.0f);
    EXPECT_NEAR (e.filterFrequency.load(), 1000.0f, 0.05f);
    EXPECT_EQ (e.filterType.load(), 1);
    EXPECT_TRUE (e.filterOn.load());
}

// The listener only stores raw curve values and sets settingsChanged. Fields worked out from them,
// such as invRatio, change in applyPendingSettings, so the audio thread never meets a half-updated
// curve.
TEST (Listeners, CurveSettingsAreLeftForTheAudioThreadToDerive)
{
    ProcessorFixture f;
    auto& e = f.engine();
    auto& curve = e.dspCurve;
    // Brings the derived fields up to date, so that the snapshots below are settled values.
    curve.applyPendingSettings();
    clearRequests (e);

    const float invRatioBefore = curve.invRatio;
    const float kneeWidthBefore = curve.kneeWidth;
    const float thresholdBefore = curve.threshold.load();

    f.setParameter (RATIO_ID, 7.0f); // ratio 10
    f.setParameter (KNEE_ID, 1.0f);
    f.setParameter (THRESHOLD_ID, -30.0f);

    EXPECT_FLOAT_EQ (e.ratio.load(), ratioFromControlValue (7.0f));
    EXPECT_FLOAT_EQ (curve.ratio.load(), 10.0f);
    EXPECT_FLOAT_EQ (curve.knee.load(), 1.0f);
    EXPECT_TRUE (curve.settingsChanged.load());
    // The attack is flagged although ATTACK_ID was not changed: a change to the curve settings
    // must raise it too.
    EXPECT_TRUE (e.attackChanged.load());
    EXPECT_TRUE (e.detectorSettingsChanged.load());

    // No derived field moved on the listener's thread; the threshold travels by its ramp.
    EXPECT_EQ (curve.invRatio, invRatioBefore);
    EXPECT_EQ (curve.kneeWidth, kneeWidthBefore);
    EXPECT_EQ (curve.threshold.load(), thresholdBefore);
    EXPECT_FLOAT_EQ (e.thresholdDb.load(), -30.0f);
    // The ramp heads for (-30 + 96) / 96 = 0.6875 while curve.threshold keeps its old value.
    EXPECT_FLOAT_EQ (e.thresholdRamp.target.load(), normalisedThreshold (-30.0f));
    EXPECT_TRUE (e.thresholdRamp.restartRequested.load());

    // Stands in for the audio thread; ratio 10 then becomes invRatio 0.1.
    curve.applyPendingSettings();
    EXPECT_FLOAT_EQ (curve.invRatio, 0.1f);
    EXPECT_FLOAT_EQ (curve.kneeWidth, 1.0f);
}

// A non-finite value is dropped and the last good one stays, which is why known values are set
// first. Ratio and dry/wet are not set here, so they are only checked for being finite.
TEST (Listeners, NonFiniteValuesNeverReachTheEngine)
{
    ProcessorFixture f;
    auto& e = f.engine();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    f.setParameter (THRESHOLD_ID, -12.0f);
    f.setParameter (INPUT_ID, 3.0f);
    f.setProperty (StateIDs::AHE_ID, 4.0);

    // A host's NaN passes the framework's range unchanged (its debug build asserts on the way).
    for (const auto& id : { THRESHOLD_ID, INPUT_ID, RATIO_ID, DRYWET_ID })
        f.processor->valueTreeState.getParameter (id)->sendValueChangedMessageToListeners (nan);

    f.setProperty (StateIDs::AHE_ID, (double) nan);
    f.setProperty (StateIDs::AHE_ID, std::numeric_limits<double>::infinity());

    EXPECT_FLOAT_EQ (e.thresholdDb.load(), -12.0f);
    EXPECT_FLOAT_EQ (e.inputGain.load(), dbToGain (3.0f));
    EXPECT_TRUE (std::isfinite (e.ratio.load()));
    EXPECT_TRUE (std::isfinite (e.wetSetting.load()));
    EXPECT_FLOAT_EQ (e.lookAheadMs.load(), 4.0f);
}

// The listener itself must pass auto release on to the engine. An editor may be absent, and
// flushing requests meant for one must not disturb later changes.
TEST (Listeners, AutoReleaseReachesTheEngineWithNoEditorOpen)
{
    ProcessorFixture f;
    auto& e = f.engine();

    f.setParameter (AUTO_REL_ID, 1.0f);
    EXPECT_TRUE (e.autoRelease.load());
    EXPECT_TRUE (e.autoReleaseChanged.load());
    EXPECT_TRUE (f.processor->lastAutoReleaseValue.load());

    // No editor: the bridge has nobody to start a timer for.
    f.processor->flushEditorRequests();

    f.setParameter (AUTO_REL_ID, 0.0f);
    EXPECT_FALSE (e.autoRelease.load());
    EXPECT_FALSE (f.processor->lastAutoReleaseValue.load());
}

TEST (Listeners, ThePlugInCompressesToTheStaticCurveThroughTheHostPath)
{
    ProcessorFixture f;
    f.setParameter (THRESHOLD_ID, -20.0f);
    // The parameter holds a control position, not a ratio: 4 is sent as about 4.2144.
    f.setParameter (RATIO_ID, ratioToKnobPosition (4.0f));
    f.setParameter (KNEE_ID, 0.0f);
    // Zero attack, release and hold let the level settle on the static curve within the few blocks
    // below.
    f.setParameter (ATTACK_ID, 0.0f);
    f.setParameter (RELEASE_ID, 0.0f);
    f.setParameter (HOLD_ID, 0.0f);
    f.setParameter (INPUT_ID, 0.0f);
    f.setParameter (OUTPUT_ID, 0.0f);
    f.setParameter (MASTER_ID, 0.0f);
    f.setParameter (DRYWET_ID, 100.0f);

    // Ramps and the switch-on fade take two blocks each; a DC level of -6 dBFS then settles.
    auto buffer = f.makeBuffer (512);
    for (int block = 0; block < 8; ++block)
    {
        // process works in place, so without a refill each block would compress the previous
        // output again.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 512);
        f.process (buffer);
    }

    // About -6 dB in, threshold -20, ratio 4: about -20 + 14 / 4 = -16.5 dB out.
    const double inDb = 20.0 * std::log10 (0.5);
    // The input is -6.0206 dB, 13.9794 dB over the threshold. A quarter of that, 3.4949, puts the
    // output at -16.5051 dB, or about 0.1495.
    const float expected = (float) std::pow (10.0, (-20.0 + (inDb + 20.0) / 4.0) / 20.0);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (buffer.getSample (c, 511), expected, expected * 1e-4f);
}
