/*
 * Carries settings from the atomics that other threads write into audio-thread state, and drives
 * each block from that state. An active block takes over the detector settings, lets the curve
 * apply its own, starts the ramps and installs the mode's routines, then hands the buffer to one
 * compiled routine; the order matters because that routine reads what the earlier steps leave. The
 * inactive path takes none of these over, so their change flags stay raised until processing
 * resumes. Preparing for a new rate mostly raises flags instead of computing, while a reset clears
 * signal state and keeps the settings.
 */
#include "engine/EngineCore.h"

#include "engine/RoutineSupport.h"

#include <cmath>

namespace
{
    /** The mode's member routine, where no loop is compiled for it. */
    void runModeBlockRoutine (EngineCore& e, juce::AudioBuffer<float>& buffer)
    {
        (e.*e.modeBlockRoutine) (buffer);
    }
}

// The routine pointers start as unlinked left/right without feedback, matching the switches'
// defaults, so they can be called even if no mode change is raised before the first block.
EngineCore::EngineCore()
    : modeBlockRoutine (&EngineCore::processLeftRight),
      linkedGainRoutine (&EngineCore::computeLinkedGainNone),
      channelDetectRoutine (&EngineCore::detectLeftRight),
      compiledRoutine (plainModeRoutine (leftRight, false, false))
{
    installPlaceholderFilters();

    // The normalised threshold starts at 0 dB; every other ramp at 0, the dry fraction at 1, so
    // the first switch-on fades in from silence.
    thresholdRamp.target.store (1.0f);
    thresholdRamp.current = 1.0f;
    thresholdRamp.endValue = 1.0f;
}

void EngineCore::forgetConstructionChanges() noexcept
{
    // filterType keeps its value; the next active block that finds parametersChanged raised picks
    // the pair from it again.
    activeFilters = &highPassFilters;
    filterChanged.store (false);
    detectorSettingsChanged.store (false);
    inputSliderMode.store (false);
    keySource.store (0);
    // The audio thread's copy of keySource is set back with it, because a block refreshes the copy
    // only when it also takes over a mode change.
    keyBus = 0;
}

void EngineCore::dropStereoSettings() noexcept
{
    midSideOn.store (0);
    channelsLinked.store (false);
    // Runs after midSideOn is stored, since the mode is computed from that switch. The modeChanged
    // flag it raises also makes the next active block read channelsLinked again.
    updateProcessingMode();

    balanceRamp.target.store (0.0f);
    balanceRamp.current = 0.0f;
    balanceRamp.active = false;
    balanceExponents = { 1.0f, 1.0f };
    keyWeights = { 1.0f, 1.0f };
}

//==============================================================================
void EngineCore::prepare (double rate, int processed, int outputs)
{
    const bool usableRate = std::isfinite (rate) && rate > 0.0;
    // 0.2 s of samples: 9600 at 48 kHz, 8820 at 44.1 kHz. An unusable rate gives 0, at which
    // processBlock and processBypassed return without touching the audio.
    const int length = usableRate ? juce::roundToInt (rate * 2.0 * 100.0 / 1000.0) : 0;

    sampleRate = usableRate ? rate : 0.0;
    processedChannels = juce::jlimit (0, 2, processed);
    outputChannels = juce::jmax (0, outputs);
    delayLength.store (length);

    prepareLookAhead (length);

    // Nothing computed for another rate or length survives a prepare.
    const int highest = juce::jmax (1, length - 1);
    // Going from 48 kHz to 44.1 kHz, a target of 9599 samples comes down to 8819, which still lies
    // inside the shorter lines. With a length of 0 the upper limit is 1, so the limits never
    // cross.
    lookAheadTarget = juce::jlimit (1, highest, lookAheadTarget);
    lookAheadSamples = juce::jlimit (1, highest, lookAheadSamples);
    lookAheadPosition = (float) lookAheadSamples;
    lookAheadRampActive = false;

    dspCurve.follower.channelCount = processedChannels;

    // The first active block takes every rate-derived setting over at the new rate.
    followerChanged.store (true);
    attackChanged.store (true);
    releaseChanged.store (true);
    holdChanged.store (true);
    diodeChanged.store (true);
    autoReleaseChanged.store (true);
    // Raised after the six detector flags: a block looks at those only once it has seen this one,
    // and the release pairs with its acquire, so it finds all six up.
    detectorSettingsChanged.store (true, std::memory_order_release);
    filterChanged.store (true);
    lookAheadChanged.store (true);
    parametersChanged.store (true, std::memory_order_release);
}

void EngineCore::reset() noexcept
{
    clearLookAhead();
    resetFilterStates();

    auto& follower = dspCurve.follower;
    // The resting value depends on the follower mode: level 0 in mode 0, unity gain otherwise.
    // takeOverDetectorSettings uses the same values when the mode switches.
    const float reference = dspCurve.followerMode == 0 ? 0.0f : 1.0f;

    for (int c = 0; c < 2; ++c)
    {
        follower.levelState[c] = 0.0f;
        follower.gainState[c] = 1.0f;
        follower.holdCounters[c] = 0;
        follower.releaseReference[c] = reference;
    }

    levels = { 0.0f, 0.0f };
    gains = { 1.0f, 1.0f };
    // gainSlots may point at either array, so both return to unity; otherwise a gain from before
    // the reset could survive in a feedback mode.
    nextGains = { 1.0f, 1.0f };
    linkedGain = 1.0f;
    linkedPeak = 0.0f;
    midSample = sideSample = wetMid = wetSide = 0.0f;
}

//==============================================================================
void EngineCore::processBlock (juce::AudioBuffer<float>& buffer,
                               const juce::AudioBuffer<float>& mainKey,
                               const juce::AudioBuffer<float>& sideChainKey) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    // Not prepared: nothing is sized yet, the audio passes through.
    if (delayLength.load (std::memory_order_relaxed) <= 0)
        return;

    // A flush call of the host: nothing to process, and a ramp started over 0 samples would be NaN.
    if (numSamples <= 0)
        return;

    if (! processingActive.load())
    {
        // A pending switch is always taken over, even when a switch-on raced with the end of a
        // switch-off and left processing inactive.
        if (! onOffTransitionRequest.load())
        {
            processInactive (buffer, mainKey, sideChainKey);
            return;
        }

        processingActive.store (true);
    }

    clearUnprocessedOutputs (buffer);

    // Cleared before the settings are read. A listener that stores a value during the take-over
    // raises the flag again, and the next block picks it up.
    if (detectorSettingsChanged.exchange (false, std::memory_order_acquire))
        takeOverDetectorSettings();

    // Done ahead of the per-sample work: while the curve's settingsChanged is raised,
    // CurveThresholdRamp::step derives the whole curve at each sample instead of installing a
    // prepared step.
    dspCurve.applyPendingSettings();

    if (parametersChanged.load (std::memory_order_acquire))
    {
        activeFilters = filterPairForType (filterType.load (std::memory_order_relaxed));
        startParameterRamps ((float) numSamples);
    }

    if (modeChanged.load (std::memory_order_acquire))
    {
        selectModeRoutines();
        // A new key source is noticed only here, in a block that finds modeChanged raised; storing
        // keySource alone does not switch the key.
        keyBus = keySource.load (std::memory_order_relaxed);
    }

    const auto& key = keyBus == 0 ? mainKey : sideChainKey;
    // Points at the caller's own view, so it is valid only until this call returns.
    keyBuffer = &key;
    keyChannels = key.getNumChannels();

    // A plain mode leaves the look-ahead lines stale; the next look-ahead block starts them clean.
    if (! modeHasLookAhead (activeMode))
        releaseLookAheadLines();

    // The routines pick key channel c mod keyChannels, so a key without channels must not reach
    // them.
    if (keyChannels != 0)
    {
        compiledRoutine (*this, buffer);
    }
    else
    {
        // No key this block: ramps and a switch still move on, and look-ahead modes keep the
        // audio delayed by the latency they report.
        if (rampsRunning)
            for (int i = 0; i < numSamples && rampsRunning; ++i)
                advanceParameterRamps();

        if (modeHasLookAhead (activeMode))
            delayInactive (buffer, key);
    }

    if (filterOn.load (std::memory_order_relaxed))
        cleanActiveFilterStates();
}

// Leaves processingActive, the transition request and the change flags alone, so a switch or
// setting made during bypass waits for the next active block.
void EngineCore::processBypassed (juce::AudioBuffer<float>& buffer,
                                  const juce::AudioBuffer<float>& mainKey,
                                  const juce::AudioBuffer<float>& sideChainKey) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (delayLength.load (std::memory_order_relaxed) <= 0 || buffer.getNumSamples() <= 0)
        return;

    clearUnprocessedOutputs (buffer);
    processInactive (buffer, mainKey, sideChainKey);
}

void EngineCore::processInactive (juce::AudioBuffer<float>& buffer,
                                  const juce::AudioBuffer<float>& mainKey,
                                  const juce::AudioBuffer<float>& sideChainKey) noexcept
{
    // Settings, ramps and mode changes wait until processing is active again; the key lines
    // take the key of the source the next active block will use.
    if (modeHasLookAhead (processingMode.load (std::memory_order_relaxed)))
    {
        // Reads processingMode and keySource themselves, as activeMode and keyBus still describe
        // the last active block.
        delayInactive (buffer, keySource.load (std::memory_order_relaxed) == 0 ? mainKey : sideChainKey);
        return;
    }

    releaseLookAheadLines();

    takeRoutineFlags();

    if (! routineFlags.metersOn)
        return;

    // The audio is left alone; the meters see no level and the gain of the finished fade.
    const MeterPoint point { 0.0f, 0.0f, wetDryRamp.wet + wetDryRamp.dry };
    // A fade that ended at wet 0 and dry 1 gives a gain of 1, which shows as no gain change.
    routines::MeterSink meters (*this);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < processedChannels; ++c)
            meters.push (c, point);
}

void EngineCore::clearUnprocessedOutputs (juce::AudioBuffer<float>& buffer) noexcept
{
    // With one processed channel and two outputs, channel 1 is cleared. Buffer channels beyond the
    // outputs are left alone, and a buffer with fewer channels than outputs is not overrun.
    const int last = juce::jmin (outputChannels, buffer.getNumChannels());

    for (int channel = processedChannels; channel < last; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

//==============================================================================
void EngineCore::takeOverDetectorSettings() noexcept
{
    auto& follower = dspCurve.follower;
    const float fs = (float) sampleRate;

    // The divisor is the time in samples: 10 ms at 48 kHz gives exp (numerator / 480). Times below
    // 0.001 ms give 0 rather than a division by almost nothing. The follower is captured by
    // reference, so each call uses the numerator as it stands at that moment.
    const auto coefficient = [&follower, fs] (float milliseconds)
    {
        return milliseconds < 0.001f ? 0.0f : std::exp (follower.numerator / (milliseconds * fs * 0.001f));
    };

    if (followerChanged.exchange (false))
    {
        const int mode = followerMode.load (std::memory_order_relaxed);

        // prepare raises followerChanged without a new mode, so the states are restarted only on a
        // real change, and only those the newly entered mode starts from.
        if (mode != dspCurve.followerMode)
        {
            dspCurve.followerMode = mode;

            for (int c = 0; c < juce::jmin (follower.channelCount, 2); ++c)
            {
                if (mode == 0)
                {
                    follower.levelState[c] = 0.0f;
                    follower.releaseReference[c] = 0.0f;
                }
                else
                {
                    follower.gainState[c] = 1.0f;
                    follower.releaseReference[c] = 1.0f;
                }
            }
        }
    }

    if (attackChanged.exchange (false))
    {
        const float ms = attackMs.load (std::memory_order_relaxed);
        follower.attackCoef = coefficient (ms);
        // The time is kept beside the coefficient so that a later diode change can recompute the
        // coefficient from it.
        follower.attackTimeMs = ms;
    }

    if (releaseChanged.exchange (false))
    {
        const float ms = releaseMs.load (std::memory_order_relaxed);
        follower.releaseCoef = coefficient (ms);
        follower.releaseTimeMs = ms;

        if (follower.autoReleaseOn)
            follower.updateAutoRelease (fs);
    }

    if (holdChanged.exchange (false))
    {
        // Whole milliseconds only: the fraction is dropped before the product.
        const float wholeMs = std::trunc (holdMs.load (std::memory_order_relaxed));
        // 2.7 ms at 44.1 kHz counts as 2 ms: 88.2, rounded to 88 samples.
        follower.holdSamples.store ((int) std::round (wholeMs * fs / 1000.0f));
    }

    // Follows attack and release because the numerator enters both coefficients. When all flags
    // are up, the values computed above with the old numerator are replaced here.
    if (diodeChanged.exchange (false))
    {
        follower.numerator = diode.load (std::memory_order_relaxed);
        follower.attackCoef = coefficient (follower.attackTimeMs);
        follower.releaseCoef = coefficient (follower.releaseTimeMs);

        if (follower.autoReleaseOn)
            follower.updateAutoRelease (fs);
    }

    // Comes last, so that switching auto release on works from the coefficients and numerator just
    // taken over.
    if (autoReleaseChanged.exchange (false))
    {
        follower.autoReleaseOn = autoRelease.load (std::memory_order_relaxed);

        if (follower.autoReleaseOn)
            follower.updateAutoRelease (fs);
        else
            follower.programDependent = false;
    }
}

//==============================================================================
void EngineCore::updateProcessingMode() noexcept
{
    // Only the mode number is stored here, as this may run on any thread; the audio thread swaps
    // its routine pointers itself once it sees the flag. The number goes first, so a block that
    // sees the flag also sees the mode.
    processingMode.store (modeForSwitches (auditionOn.load(), lookAheadOn.load(), midSideOn.load() != 0, feedbackOn.load()));
    modeChanged.store (true, std::memory_order_release);
}

void EngineCore::selectModeRoutines() noexcept
{
    // Lowered before the switches are read: one that changes during the selection raises it again,
    // and the next block selects anew.
    modeChanged.exchange (false, std::memory_order_acquire);

    struct Row
    {
        ModeBlockRoutine block;
        LinkedGainRoutine linked;
    };

    // Indexed by the mode number, so the order of the rows must match it: 0 to 5 plain, 6 to 11
    // with look-ahead, each stereo form in the order normal, feedback, audition. Mode 7, for
    // example, is left/right look-ahead with feedback.
    static constexpr Row rows[] = {
        { &EngineCore::processLeftRight, &EngineCore::computeLinkedGainLeftRight },
        { &EngineCore::processLeftRight, &EngineCore::computeLinkedGainLeftRightFeedback },
        { &EngineCore::processLeftRightAudition, &EngineCore::computeLinkedGainNone },
        { &EngineCore::processMidSide, &EngineCore::computeLinkedGainMidSide },
        { &EngineCore::processMidSide, &EngineCore::computeLinkedGainMidSideFeedback },
        { &EngineCore::processMidSideAudition, &EngineCore::computeLinkedGainNone },
        { &EngineCore::processLeftRightLookAhead, &EngineCore::computeLinkedGainLeftRightLookAhead },
        { &EngineCore::processLeftRightLookAhead, &EngineCore::computeLinkedGainLeftRightLookAheadFeedback },
        { &EngineCore::processLeftRightLookAheadAudition, &EngineCore::computeLinkedGainNone },
        { &EngineCore::processMidSideLookAhead, &EngineCore::computeLinkedGainMidSideLookAhead },
        { &EngineCore::processMidSideLookAhead, &EngineCore::computeLinkedGainMidSideLookAheadFeedback },
        { &EngineCore::processMidSideLookAheadAudition, &EngineCore::computeLinkedGainNone },
    };

    int mode = processingMode.load (std::memory_order_relaxed);

    // Keeps the table index in range; an unknown mode runs as plain left/right.
    if (mode < leftRight || mode > midSideLookAheadAudition)
        mode = leftRight;

    const bool linked = channelsLinked.load (std::memory_order_relaxed);
    const bool midSide = midSideOn.load (std::memory_order_relaxed) != 0;
    const bool feedback = feedbackOn.load (std::memory_order_relaxed);

    activeMode = mode;
    modeBlockRoutine = rows[mode].block;
    linkedGainRoutine = linked ? rows[mode].linked : &EngineCore::computeLinkedGainNone;

    // When linked, the shared gain comes from linkedGainRoutine, so the channel routine only reads
    // the input sample, or does nothing in mid/side.
    if (linked)
        channelDetectRoutine = midSide ? &EngineCore::detectNone : &EngineCore::readInputSample;
    else if (midSide)
        channelDetectRoutine = feedback ? &EngineCore::detectMidSideFeedback : &EngineCore::detectMidSide;
    else
        channelDetectRoutine = feedback ? &EngineCore::detectLeftRightFeedback : &EngineCore::detectLeftRight;

    // The compiled loop and the gain deferral from the same reading of the switches.
    const auto compiled = routinesByPointer         ? nullptr
                          : modeHasLookAhead (mode) ? lookAheadModeRoutine (mode, linked, feedback)
                                                    : plainModeRoutine (mode, linked, feedback);
    // The look-ahead audition modes have no compiled loop, and routinesByPointer asks for none;
    // both go through modeBlockRoutine, which therefore has to be set above in every case.
    compiledRoutine = compiled != nullptr ? compiled : &runModeBlockRoutine;

    gainsDeferred = feedback;

    // With feedback, new gains are written to nextGains, so writing them does not disturb the
    // values in gains.
    if (gainsDeferred)
        gainSlots = { &nextGains[0], &nextGains[1] };
    else
        gainSlots = { &gains[0], &gains[1] };
}

//==============================================================================
void EngineCore::setInputSliderMode (const bool& on) noexcept
{
    // Stored first, because the recomputation reads it back.
    inputSliderMode.store (on);
    updateInputGainSettings();
}

void EngineCore::updateInputGainSettings() noexcept
{
    const float gain = inputGain.load();

    // In input-slider mode the input control drives only the detector; an external key is never
    // scaled by it.
    if (inputSliderMode.load())
    {
        audioInputGainSetting.store (1.0f);
        detectorGainSetting.store (gain);
    }
    else
    {
        // With an input gain of 2 and keySource 0 both settings become 2; with another source the
        // audio gets 2 and the detector 1.
        audioInputGainSetting.store (gain);
        detectorGainSetting.store (keySource.load() != 0 ? 1.0f : gain);
    }

    // While the plug-in is off only the two settings change, and the ramps keep their targets.
    if (pluginOn.load())
    {
        // Targets first, then the restart requests, then parametersChanged, the flag a block
        // tests: a block that sees it finds both requests and their targets in place.
        audioInputGainRamp.target.store (audioInputGainSetting.load());
        detectorGainRamp.target.store (detectorGainSetting.load());
        audioInputGainRamp.restartRequested.store (true, std::memory_order_release);
        detectorGainRamp.restartRequested.store (true, std::memory_order_release);
        parametersChanged.store (true, std::memory_order_release);
    }
}
