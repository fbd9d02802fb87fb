#include "PluginProcessor.h"

#include "processor/Constants.h"
#include "processor/ListenerConversions.h"
#include "processor/ParameterLayout.h"

// The listener functions hand every parameter and audio-relevant state property to the engine.
// They run on whichever thread changes the value (host automation, the message thread, or the
// audio thread in some hosts): they store atomics and raise change flags, value first, then the
// setting's own flag, then the summary flag the audio thread looks at. Nothing here locks or
// allocates, and nothing writes state that only the audio thread may touch.

namespace
{
    /** Sets a ramp's target and asks the audio thread to start it at the next block. */
    void rampTo (CompressorEngine& engine, ParameterRamp& ramp, float value) noexcept
    {
        ramp.target.store (value);
        ramp.restartRequested.store (true);
        engine.parametersChanged.store (true);
    }

    /** Raises one detector setting's flag, then the summary flag. */
    void raiseDetectorFlag (CompressorEngine& engine, std::atomic<bool>& flag) noexcept
    {
        flag.store (true);
        engine.detectorSettingsChanged.store (true);
    }

    void raiseFilterChanged (CompressorEngine& engine) noexcept
    {
        engine.filterChanged.store (true);
        engine.parametersChanged.store (true);
    }

    // The channel settings apply only once two channels are processed; prepare applies them
    // again when the channel count changes.
    bool hasTwoChannels (const QorWrenAudioProcessor& p) noexcept { return p.mainChannelCount.load() >= 2; }

    void applyChannelType (QorWrenAudioProcessor& p, int v) noexcept
    {
        if (! hasTwoChannels (p))
            return;

        p.engine.midSideOn.store (v != 0 ? 1 : 0);
        p.engine.updateProcessingMode();
    }

    void applyBalance (QorWrenAudioProcessor& p, float v) noexcept
    {
        if (hasTwoChannels (p))
            rampTo (p.engine, p.engine.balanceRamp, v);
    }

    void applyLink (QorWrenAudioProcessor& p, bool v) noexcept
    {
        if (! hasTwoChannels (p))
            return;

        p.engine.channelsLinked.store (v);
        p.engine.updateProcessingMode();
    }

    float currentValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* parameter = state.getParameter (id);
        jassert (parameter != nullptr);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
}

void QorWrenAudioProcessor::createParameterListeners()
{
    using namespace ParameterIDs;
    auto& e = engine;

    const auto addFloat = [this] (const juce::String& id, std::function<void (const float&)> f)
    {
        auto* parameter = valueTreeState.getParameter (id);
        jassert (parameter != nullptr);
        parameterListeners.push_back (std::make_unique<QorParamListener<const float&>> (*parameter, std::move (f)));
    };

    const auto addInt = [this] (const juce::String& id, std::function<void (const int&)> f)
    {
        auto* parameter = valueTreeState.getParameter (id);
        jassert (parameter != nullptr);
        parameterListeners.push_back (std::make_unique<QorParamListener<const int&>> (*parameter, std::move (f)));
    };

    const auto addBool = [this] (const juce::String& id, std::function<void (const bool&)> f)
    {
        auto* parameter = valueTreeState.getParameter (id);
        jassert (parameter != nullptr);
        parameterListeners.push_back (std::make_unique<QorParamListener<const bool&>> (*parameter, std::move (f)));
    };

    addFloat (INPUT_ID, [&e] (const float& v)
              {
        e.inputGain.store (dbToGain (v));
        e.updateInputGainSettings(); });

    addFloat (OUTPUT_ID, [&e] (const float& v)
              {
        e.makeupGain.store (dbToGain (v));
        if (e.pluginOn.load())
            rampTo (e, e.makeupRamp, e.makeupGain.load()); });

    addFloat (THRESHOLD_ID, [&e] (const float& v)
              {
        // The ramp carries the threshold into the curve on the audio thread, also while off.
        e.thresholdDb.store (v);
        rampTo (e, e.thresholdRamp, normalisedThreshold (v)); });

    addFloat (RATIO_ID, [&e] (const float& v)
              {
        const float r = ratioFromControlValue (v);
        e.ratio.store (r);
        // The curve's own thread derives the rest from the stored ratio.
        e.dspCurve.setRatio (r);
        raiseDetectorFlag (e, e.attackChanged); });

    addFloat (KNEE_ID, [&e] (const float& v)
              { e.dspCurve.setKnee (v); });

    addFloat (ATTACK_ID, [&e] (const float& v)
              {
        e.attackMs.store (v);
        raiseDetectorFlag (e, e.attackChanged); });

    addFloat (RELEASE_ID, [&e] (const float& v)
              {
        e.releaseMs.store (v);
        raiseDetectorFlag (e, e.releaseChanged); });

    addBool (AUTO_REL_ID, [this, &e] (const bool& v)
             {
        if (v != lastAutoReleaseValue.load())
        {
            lastAutoReleaseValue.store (v);
            // May run on the audio thread: only raises a flag the message thread picks up.
            requestAutoReleaseTimer();
        }

        e.autoRelease.store (v);
        raiseDetectorFlag (e, e.autoReleaseChanged); });

    addFloat (HOLD_ID, [&e] (const float& v)
              {
        e.holdMs.store (holdMs (v));
        raiseDetectorFlag (e, e.holdChanged); });

    addInt (FOLLOWER_ID, [&e] (const int& v)
            {
        e.followerMode.store (v);
        raiseDetectorFlag (e, e.followerChanged); });

    addFloat (DIODE_ID, [&e] (const float& v)
              {
        e.diode.store (v);
        raiseDetectorFlag (e, e.diodeChanged); });

    addFloat (FILTER_FREQ_ID, [&e] (const float& v)
              {
        e.filterFrequency.store (v);
        raiseFilterChanged (e); });

    addInt (FILTER_TYPE_ID, [&e] (const int& v)
            {
        e.filterType.store (filterTypeFor (v, e.filterType.load()));
        raiseFilterChanged (e); });

    addBool (FILTER_ON_OFF_ID, [&e] (const bool& v)
             {
        e.filterOn.store (v);
        raiseFilterChanged (e); });

    addInt (CHAN_TYPE_ID, [this] (const int& v)
            { applyChannelType (*this, v); });
    addFloat (CH_BALLANCE_ID, [this] (const float& v)
              { applyBalance (*this, v); });
    addBool (CH_LINK_ID, [this] (const bool& v)
             { applyLink (*this, v); });

    addBool (FEEDBACK_ID, [&e] (const bool& v)
             {
        e.feedbackOn.store (v);
        e.updateProcessingMode(); });

    addFloat (DRYWET_ID, [&e] (const float& v)
              {
        const auto fractions = dryWet (v);
        e.wetSetting.store (fractions.wet);
        e.drySetting.store (fractions.dry);

        if (e.pluginOn.load())
        {
            e.wetDryRamp.wetTarget.store (fractions.wet);
            e.wetDryRamp.dryTarget.store (fractions.dry);
            e.wetDryRamp.restartRequested.store (true);
            e.parametersChanged.store (true);
        } });

    addFloat (MASTER_ID, [&e] (const float& v)
              {
        e.masterGain.store (dbToGain (v));
        if (e.pluginOn.load())
            rampTo (e, e.masterRamp, e.masterGain.load()); });

    // Last: switching on takes over the gain and dry/wet settings stored above.
    addBool (ON_OFF_ID, [&e] (const bool& v)
             {
        e.pluginOn.store (v);

        if (v)
        {
            e.wetDryRamp.wetTarget.store (e.wetSetting.load());
            e.wetDryRamp.dryTarget.store (e.drySetting.load());
            e.audioInputGainRamp.target.store (e.audioInputGainSetting.load());
            e.detectorGainRamp.target.store (e.detectorGainSetting.load());
            e.makeupRamp.target.store (e.makeupGain.load());
            e.masterRamp.target.store (e.masterGain.load());
            e.processingActive.store (true);
        }
        else
        {
            // processingActive stays as it is: the transition clears it when the fade ends.
            e.wetDryRamp.wetTarget.store (0.0f);
            e.wetDryRamp.dryTarget.store (1.0f);
            e.audioInputGainRamp.target.store (1.0f);
            e.detectorGainRamp.target.store (1.0f);
            e.makeupRamp.target.store (1.0f);
            e.masterRamp.target.store (1.0f);
        }

        // The audio thread stops the regular runs of the lanes when it takes the request over.
        e.onOffTransitionRequest.store (true);
        e.parametersChanged.store (true); });
}

void QorWrenAudioProcessor::createStateListeners()
{
    using namespace StateIDs;
    auto& e = engine;

    const auto propertyValue = [this] (const juce::String& id)
    {
        return valueTreeState.state.getPropertyAsValue (id, &undoManager, true);
    };

    const auto addBool = [this, &propertyValue] (const juce::String& id, std::function<void (const bool&)> f)
    {
        stateListeners.push_back (std::make_unique<QorNA_ParamListener<const bool&>> (propertyValue (id), std::move (f)));
    };

    const auto addFloat = [this, &propertyValue] (const juce::String& id, std::function<void (const float&)> f)
    {
        stateListeners.push_back (std::make_unique<QorNA_ParamListener<const float&>> (propertyValue (id), std::move (f)));
    };

    addBool (INP_SLIDER_ID, [&e] (const bool& v)
             { e.setInputSliderMode (v); });

    addBool (AHE_ON_OFF_ID, [this, &e] (const bool& v)
             {
        // The framework tells the host only of a change.
        setLatencySamples (v ? e.lookAheadLatency() : 0);
        e.lookAheadOn.store (v);
        e.updateProcessingMode(); });

    addFloat (AHE_ID, [&e] (const float& v)
              {
        e.lookAheadMs.store (v);
        e.lookAheadChanged.store (true);
        e.parametersChanged.store (true); });

    addBool (SIDECHAIN_SET_ID, [&e] (const bool& v)
             {
        e.keySource.store (v ? 1 : 0);
        e.updateInputGainSettings();
        e.updateProcessingMode(); });

    addBool (AUDITION_ID, [&e] (const bool& v)
             {
        e.auditionOn.store (v);
        e.updateProcessingMode(); });
}

void QorWrenAudioProcessor::reapplyChannelSettings()
{
    using namespace ParameterIDs;

    if (hasTwoChannels (*this))
    {
        applyChannelType (*this, (int) currentValue (valueTreeState, CHAN_TYPE_ID));
        applyLink (*this, currentValue (valueTreeState, CH_LINK_ID) != 0.0f);
        applyBalance (*this, currentValue (valueTreeState, CH_BALLANCE_ID));
        return;
    }

    // One channel: settings made while the bus was stereo must not linger. No block runs during
    // prepare, so the engine may reset its balance state at once.
    engine.dropStereoSettings();
}
