#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

#include "engine/CurveThresholdRamp.h"
#include "engine/LookAhead.h"
#include "engine/MeterFeed.h"
#include "engine/ParameterRamp.h"
#include "engine/ProcessingMode.h"
#include "engine/SideChainBiquad.h"
#include "engine/TransferCurve.h"

/*  The compressor engine's state and routines: every setting the listeners hand over, the ramps,
    the side-chain filters, the detection state, the look-ahead delay and the meter points, and the
    routines that process one block in place. All of it is public, for the engine's own files and
    the tests; the processor holds a CompressorEngine, which shows only the host entry points, the
    setting side and what the listeners and the editor write or read.

    Threads:
    - processBlock, processInactive, reset, the routines and everything they touch run on the
      audio thread only (reset and prepare may also run on the host's thread while no block is
      being processed, as the plug-in API guarantees).
    - Settings (the atomics below with their change flags) are written by the listeners on any
      setting thread: value first, then the setting's own flag, then the summary flag.
    - prepare runs on the host's preparing thread while no block runs.
    The block path takes no lock and allocates nothing; prepare sizes every container.
*/
class EngineCore
{
public:
    EngineCore();

    using ModeBlockRoutine = void (EngineCore::*) (juce::AudioBuffer<float>& buffer);
    using LinkedGainRoutine = void (EngineCore::*) (juce::AudioBuffer<float>& buffer, int sample);
    using ChannelDetectRoutine = float (EngineCore::*) (juce::AudioBuffer<float>& buffer, int channel, int sample);
    /** A whole block of the installed mode: processBlock's one call per block. */
    using CompiledRoutine = void (*) (EngineCore& engine, juce::AudioBuffer<float>& buffer);

    //==============================================================================
    // Host-facing entry points

    /** Sizes the look-ahead storage for a new rate and clears it. Host's preparing thread.
        Raises every rate-derived change flag so the next active block takes each setting over
        at the new rate. */
    void prepare (double sampleRate, int processedChannels, int outputChannels);

    /** One block in place. `buffer` holds the main channels; `mainKey` and `sideChainKey` are
        views of the main input and of the side-chain bus (0 channels when absent). Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer,
                       const juce::AudioBuffer<float>& mainKey,
                       const juce::AudioBuffer<float>& sideChainKey) noexcept;

    /** The host's bypass: the inactive path, so look-ahead modes stay aligned with the latency (and
        their key lines keep the key). Keys as for processBlock. Audio thread. */
    void processBypassed (juce::AudioBuffer<float>& buffer,
                          const juce::AudioBuffer<float>& mainKey,
                          const juce::AudioBuffer<float>& sideChainKey) noexcept;

    /** Clears delay lines, gain rings, segment queues, follower and filter states (transport stop).
        Audio or host thread, never during a block. */
    void reset() noexcept;

    //==============================================================================
    // Setting side (any thread)

    /** Computes `processingMode` from the switches and raises `modeChanged`. */
    void updateProcessingMode() noexcept;

    /** Stores the input-slider mode and recomputes the two input-gain settings. */
    void setInputSliderMode (const bool& on) noexcept;

    /** Recomputes the two input-gain settings from `inputGain`, `inputSliderMode` and `keySource`,
        and ramps to them while the plug-in is on. */
    void updateInputGainSettings() noexcept;

    /** With one processed channel: mid/side and link off, and the balance centred at once (its
        ramp stopped at 0 dB, neutral exponents and key weights), so that settings made while the
        bus was stereo do not linger. Host's preparing thread, while no block runs, as it also
        writes audio-thread state. */
    void dropStereoSettings() noexcept;

    //==============================================================================
    // Settings, written from any setting thread (the listeners): value first, then the
    // setting's own flag, then the summary flag; the audio thread takes them over at the next
    // active block.

    // Processing mode and switches
    std::atomic<int> processingMode { leftRight };
    std::atomic<bool> modeChanged { false };
    std::atomic<bool> auditionOn { false };
    std::atomic<bool> lookAheadOn { false };
    std::atomic<int> midSideOn { 0 };
    std::atomic<bool> feedbackOn { false };
    std::atomic<bool> channelsLinked { false };
    std::atomic<int> keySource { 0 };
    std::atomic<bool> inputSliderMode { false };
    std::atomic<bool> inputMeterShowsKey { false };
    std::atomic<bool> filterOn { false };

    // Gains and on/off (the ramps' targets and restart requests are in the ramps below)
    std::atomic<float> inputGain { 0.0f };
    std::atomic<float> audioInputGainSetting { 0.0f }, detectorGainSetting { 0.0f };
    std::atomic<float> makeupGain { 0.0f };
    std::atomic<float> masterGain { 0.0f };
    std::atomic<float> thresholdDb { 0.0f };
    std::atomic<float> ratio { 0.0f };
    std::atomic<float> wetSetting { 0.0f }, drySetting { 0.0f };
    std::atomic<bool> pluginOn { false };
    /** Set by the on/off listener when switching on; cleared by the audio thread when a
        switch-off has faded out. */
    std::atomic<bool> processingActive { false };
    std::atomic<bool> onOffTransitionRequest { false };
    std::atomic<bool> parametersChanged { false };

    // Side-chain filter
    std::atomic<float> filterFrequency { 15.0f };
    std::atomic<int> filterType { 0 };
    std::atomic<bool> filterChanged { false };

    // Detector settings handed to the follower
    std::atomic<bool> detectorSettingsChanged { false };
    std::atomic<float> attackMs { 10.0f }, releaseMs { 250.0f }, holdMs { 0.0f };
    std::atomic<int> followerMode { 1 };
    std::atomic<bool> autoRelease { false };
    std::atomic<float> diode { 0.0f };
    std::atomic<bool> followerChanged { false }, attackChanged { false }, releaseChanged { false },
        holdChanged { false }, diodeChanged { false }, autoReleaseChanged { false };

    // The look-ahead time is with the look-ahead state below.

    //==============================================================================
    // Audio-thread state (prepare, reset and dropStereoSettings also write it, while no block runs)

    // Routines of the installed mode
    ModeBlockRoutine modeBlockRoutine;
    LinkedGainRoutine linkedGainRoutine;
    ChannelDetectRoutine channelDetectRoutine;
    /** The loop compiled for the installed mode and detection: processBlock's one call. The routine
        members above are the per-sample reference it is tested against, which it calls only where no
        loop is compiled. */
    CompiledRoutine compiledRoutine;
    /** The mode whose routines are installed. */
    int activeMode = leftRight;
    int keyBus = 0;
    bool gainsDeferred = false;

    /** The ramps: `target` and `restartRequested` are settings (any thread), the rest is the audio
        thread's. */
    ParameterRamp audioInputGainRamp, detectorGainRamp, makeupRamp, masterRamp, balanceRamp, thresholdRamp;
    WetDryRamp wetDryRamp;
    std::array<float, 2> balanceExponents { 1.0f, 1.0f };
    std::array<float, 2> keyWeights { 1.0f, 1.0f };
    bool transitionRunning = false;
    /** Lane flags in the order audio input gain, detector gain, makeup, wet/dry, master. */
    std::array<bool, 5> transitionLanes {};
    bool rampsRunning = false;

    using Filter = SideChainBiquad;
    using FilterPair = std::array<Filter, 2>;
    FilterPair highPassFilters, lowPassFilters, bandPassFilters;
    FilterPair* activeFilters = &highPassFilters;

    /** The curve every routine uses. Its settings may be stored from any thread; the audio
        thread alone derives the rest (see TransferCurve). */
    TransferCurve dspCurve;

    // Detection state
    std::array<float, 2> levels { 0.0f, 0.0f };
    std::array<float, 2> gains { 1.0f, 1.0f };
    float linkedGain = 1.0f;
    std::array<float, 2> nextGains { 1.0f, 1.0f };
    std::array<float*, 2> gainSlots { &gains[0], &gains[1] };
    float linkedPeak = 0.0f;
    float midSample = 0.0f, sideSample = 0.0f, wetMid = 0.0f, wetSide = 0.0f;

    // The key of the current block (a view over the block's own channel pointers).
    const juce::AudioBuffer<float>* keyBuffer = nullptr;
    int keyChannels = 0;

    //==============================================================================
    // Set by prepare (host's preparing thread, while no block runs); the look-ahead storage it
    // sizes is further below.
    int processedChannels = 0;
    int outputChannels = 0;
    double sampleRate = 0.0;

    // Ramp steps (audio thread)
    /** Starts the ramps whose targets changed; audio thread, once per block. */
    void startParameterRamps (const float& blockSize) noexcept;
    /** Steps every running ramp by one sample; audio thread. */
    void advanceParameterRamps() noexcept;
    /** advanceParameterRamps for up to `count` samples while the threshold's is the only ramp
        (routines::thresholdRampsAlone), with each sample's curve terms recorded into `steps`
        from index 0. Stops where the ramp lands (rampsRunning cleared); takes none while a
        stored setting awaits the full derivation. Returns the samples taken. Audio thread. */
    int advanceThresholdRampAlone (routines::CurveSteps& steps, int count) noexcept;

    //==============================================================================
    // Meter feed: the frame FIFOs the editor's meters read. They live here, not in the meter
    // components, so the audio thread never writes into memory that a closing editor frees.
    MeterFeed meterFeed;
    /** The last point handed to each channel's meter; audio thread. */
    std::array<MeterPoint, 2> meterPoints {};
    /** The points of the current sample folded over the channels; audio thread. */
    MeterPoint levelHistoryPoint;

    /** True while the editor's level meters take points (the routines push only then). */
    bool levelMetersOn() const noexcept { return meterFeed.levelMetersEnabled.load (std::memory_order_relaxed); }

    /** Hands a channel's point of the current sample to its meter and, while the level history is
        on, folds it into `levelHistoryPoint`. Audio thread, while levelMetersOn(). */
    void pushMeterPoint (int channel, const MeterPoint& point) noexcept;

    /** After the last channel of a sample: pushes `levelHistoryPoint` to the level history while
        it is on, and resets it to (0, 0, 1). Audio thread, while levelMetersOn(). */
    void pushHistoryFold() noexcept;

    //==============================================================================
    // Helpers of the plain-mode routines (audio thread)

    /** The flags the routines read once per block. */
    struct RoutineFlags
    {
        bool filterOn = false;
        bool inputMeterShowsKey = false;
        bool linked = false;
        bool metersOn = false;
    };
    RoutineFlags routineFlags;
    void takeRoutineFlags() noexcept;

    /** The key of channel c at a sample: key channel (c mod keyChannels), passed through the
        channel's side-chain filter while the filter is on. */
    float keySampleOfChannel (int channel, int sample) noexcept;
    /** Key channel k itself (k below 2), through filter k while the filter is on. */
    float keySampleOfKeyChannel (int keyChannel, int sample) noexcept;
    /** The meter hand-over of one channel's output sample (pushes the history after the last channel). */
    void handOverMeterPoint (int channel, const MeterPoint& point) noexcept;
    /** g raised to a balance exponent: 1 for the exponent 0, 0 for a gain of 0 or less. */
    static float balancedGain (float gain, float logGain, float exponent) noexcept;
    /** The half-scaled key levels of channels 0 and 1 and the unhalved input sums of one sample,
        as the mid/side detectors read them. */
    struct MidSideInputs
    {
        float level0 = 0.0f, level1 = 0.0f, mid = 0.0f, side = 0.0f;
    };
    MidSideInputs readMidSideInputs (const juce::AudioBuffer<float>& buffer, int sample) noexcept;

    //==============================================================================
    // Routines of the plain modes
    void processLeftRight (juce::AudioBuffer<float>& buffer);
    void processLeftRightAudition (juce::AudioBuffer<float>& buffer);
    void processMidSide (juce::AudioBuffer<float>& buffer);
    void processMidSideAudition (juce::AudioBuffer<float>& buffer);

    void computeLinkedGainNone (juce::AudioBuffer<float>& buffer, int sample);
    void computeLinkedGainLeftRight (juce::AudioBuffer<float>& buffer, int sample);
    void computeLinkedGainLeftRightFeedback (juce::AudioBuffer<float>& buffer, int sample);
    void computeLinkedGainMidSide (juce::AudioBuffer<float>& buffer, int sample);
    void computeLinkedGainMidSideFeedback (juce::AudioBuffer<float>& buffer, int sample);

    float detectLeftRight (juce::AudioBuffer<float>& buffer, int channel, int sample);
    float detectLeftRightFeedback (juce::AudioBuffer<float>& buffer, int channel, int sample);
    float readInputSample (juce::AudioBuffer<float>& buffer, int channel, int sample);
    float detectMidSide (juce::AudioBuffer<float>& buffer, int channel, int sample);
    float detectMidSideFeedback (juce::AudioBuffer<float>& buffer, int channel, int sample);
    float detectNone (juce::AudioBuffer<float>& buffer, int channel, int sample);

    // Routines of the look-ahead modes

    /** At the start of every look-ahead block: false while the lines are unsized (nothing to do);
        else takes the lines (cleared after a plain mode ran) and the block's routine flags. */
    bool startLookAheadBlock() noexcept;

    /** The per-sample loops of processLeftRightLookAhead and processMidSideLookAhead after
        startLookAheadBlock, with the rings catching up where `catchingUp` (lookAheadCatchingUp). */
    void leftRightLookAheadSamples (juce::AudioBuffer<float>& buffer, bool catchingUp) noexcept;
    void midSideLookAheadSamples (juce::AudioBuffer<float>& buffer, bool catchingUp) noexcept;

    void processLeftRightLookAhead (juce::AudioBuffer<float>& buffer);
    void processLeftRightLookAheadAudition (juce::AudioBuffer<float>& buffer);
    void processMidSideLookAhead (juce::AudioBuffer<float>& buffer);
    void processMidSideLookAheadAudition (juce::AudioBuffer<float>& buffer);

    void computeLinkedGainLeftRightLookAhead (juce::AudioBuffer<float>& buffer, int sample);
    void computeLinkedGainLeftRightLookAheadFeedback (juce::AudioBuffer<float>& buffer, int sample);
    void computeLinkedGainMidSideLookAhead (juce::AudioBuffer<float>& buffer, int sample);
    void computeLinkedGainMidSideLookAheadFeedback (juce::AudioBuffer<float>& buffer, int sample);

    /** After the listeners' first calls: their values stand, but the filter and the detector
        settings do not count as changed (prepare raises every rate-derived flag again, so the first
        active block takes them over at the real rate), and the input-slider mode and the key source
        start off. Constructing thread, before any block. */
    void forgetConstructionChanges() noexcept;

    /** Sets the routine members, compiledRoutine and the gain deferral from `processingMode` and
        the switches; audio thread. */
    void selectModeRoutines() noexcept;

    /** The compiled routine of a mode without look-ahead (0 to 5) for the switches; null for the
        look-ahead modes. */
    static CompiledRoutine plainModeRoutine (int mode, bool linked, bool feedback) noexcept;

    /** The compiled routine of a look-ahead mode (6, 7, 9, 10) for the switches; null for the
        audition modes and the plain ones. */
    static CompiledRoutine lookAheadModeRoutine (int mode, bool linked, bool feedback) noexcept;

    /** Runs the block routines through the routine members, sample by sample, instead of the
        loops compiled for each detection: the reference those loops are tested against. Set
        before the block that selects the mode's routines (the first, or one after a mode change). */
    bool routinesByPointer = false;

    //==============================================================================
    // Look-ahead. `delayLength` (the lines' length, the latency) is set by prepare and read on
    // any thread; `lookAheadMs` and `lookAheadChanged` are settings (see above); the rest is
    // audio-thread state, in storage that prepare sizes.
    std::atomic<int> delayLength { 0 };
    std::atomic<float> lookAheadMs { 0.0f };
    std::atomic<bool> lookAheadChanged { false };
    int lookAheadTarget = 1;
    float lookAheadPosition = 1.0f;
    int lookAheadSamples = 1;
    float lookAheadStep = 0.0f;
    bool lookAheadRampActive = false;
    int lookAheadRemainingSteps = 0;
    RampEndTest lookAheadEndTest = isAtOrAbove;

    /** Per channel: the audio and key delay lines, the gain ring and the ramp-segment queue
        (`audioDelay`, `keyDelay`, `gainRing`, `writeIndex`, `lookAheadIndex`, `lookAheadOffset`,
        `dueGain`, segment queues, `segmentCount`). Both channels are sized by prepare; audio
        thread otherwise. */
    std::array<LookAheadChannel, 2> lookAhead;

    /** Two rings cleared together that have taken the same gains since are alike, so where a
        batch gives both the same gains (as the linked detections do), the first ring ramps alone
        and the second follows it: `secondRingFollows` while the second keeps the first one's
        indices and due gain but not its own ring and queue slots, which keepSecondRing copies
        back before the second ring is ramped alone. Audio thread. */
    bool ringsAlike = true;
    bool secondRingFollows = false;

    /** Ends secondRingFollows: the second ring takes the slots of the first. No allocation. */
    void keepSecondRing() noexcept;

    /** Audio thread: call for every block that does not pass through the look-ahead lines (the
        plain modes, active or not). The next block that uses them then starts from cleared lines
        instead of replaying the audio they held when look-ahead was last in use. */
    void releaseLookAheadLines() noexcept { lookAheadLinesInUse = false; }
    bool lookAheadLinesInUse = false;

    /** Lowers the gain ring ahead of a falling gain and takes the due gain of channel c. */
    void rampLookAheadGain (const int& channel) noexcept;

    /** At the start of a look-ahead block: when the lines ran on without ramps (switched off,
        bypassed, audition, no key), the rings restart at the read slot, so that the audio already
        in the lines leaves with gains detected from its own key rather than at unity; true while
        they catch up with the look-ahead (one more slot detected per sample, through the member
        routines). */
    bool lookAheadCatchingUp() noexcept;

    /** The unlinked left/right detection of channel c at its look-ahead slot, into `gains` (or
        through `gainSlots` while deferred). */
    void detectLeftRightLookAheadSlot (int channel) noexcept;

    /** The unlinked mid/side detection at the look-ahead slots, into `gains` (or `gainSlots`). */
    void detectMidSideLookAheadSlots() noexcept;

    /** While catching up: one more look-ahead slot detected and seeded into the rings (the linked
        routine, or the unlinked detection), before the sample's own. */
    void seedLeftRightLookAhead (juce::AudioBuffer<float>& buffer, int sample) noexcept;
    void seedMidSideLookAhead (juce::AudioBuffer<float>& buffer, int sample) noexcept;

    //==============================================================================
    // Block driver, ramps and side-chain filters (audio thread unless said otherwise)

    /** Indices of `transitionLanes`. */
    enum TransitionLane : size_t
    {
        audioInputLane = 0,
        detectorLane,
        makeupLane,
        wetDryLane,
        masterLane
    };

    /** The block while processing is inactive: the audio as it came in, or delayed by the
        look-ahead length in the look-ahead modes. */
    void processInactive (juce::AudioBuffer<float>& buffer,
                          const juce::AudioBuffer<float>& mainKey,
                          const juce::AudioBuffer<float>& sideChainKey) noexcept;

    /** Clears the output channels that no processed channel writes. */
    void clearUnprocessedOutputs (juce::AudioBuffer<float>& buffer) noexcept;

    /** Hands the pending detector settings to dspCurve's follower, in their fixed order. */
    void takeOverDetectorSettings() noexcept;

    /** The balance exponents and key weights of a balance of `balanceDb` dB (-96 to 96). */
    void updateBalanceTerms (float balanceDb) noexcept;

    /** The look-ahead in samples for `milliseconds` at `rate`, within [1, length - 1]; 1 when the
        product is not finite. Any thread. */
    static int lookAheadTargetFor (double milliseconds, double rate, int length) noexcept;

    /** Second-order filter coefficients b0 b1 b2 a0 a1 a2, assigned to the filters in place. */
    using FilterDesign = SideChainBiquad::Design;

    /** The design of `type` (0 high-pass, 1 band-pass, 2 low-pass) at `frequency` (kept strictly
        below half the rate) and `q`. Any thread. */
    static FilterDesign makeFilterDesign (int type, double rate, float frequency, float q) noexcept;

    /** The constructor's stand-in designs for 48 kHz, all second order (constructor only). */
    void installPlaceholderFilters();

    /** Recomputes the coefficients of all six filters for `filterFrequency` at `sampleRate`, in
        place: nothing is allocated and the states are kept. */
    void rebuildSideChainFilters() noexcept;

    /** The pair of a filter type; another value keeps the active pair. */
    FilterPair* filterPairForType (int type) noexcept;

    /** Zeroes NaN and decayed states of the active pair. */
    void cleanActiveFilterStates() noexcept;

    /** Zeroes the states of all six filters. */
    void resetFilterStates() noexcept;

    //==============================================================================
    // Look-ahead storage, defined with the look-ahead routines

    /** Sizes delay lines, gain rings and segment queues to `length` slots and clears them as
        clearLookAhead does. Host's preparing thread (prepare only). */
    void prepareLookAhead (int length);

    /** Delay lines 0, gain rings 1, segment queues and counts empty, write and look-ahead indices
        and offsets 0, due gains 1. No allocation. */
    void clearLookAhead() noexcept;

    /** The inactive path of the look-ahead modes: each processed channel's audio leaves through its
        delay line (the input of `delayLength` samples ago); the key line takes the key (`key`'s
        channel c mod its channel count, 0 when it has none) through the active filter when the
        filter is on, times the current detector gain, so that the detector finds the real key
        when processing resumes; indices move on, the gain ring and the segment queues stand still. */
    void delayInactive (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& key) noexcept;

    /** The threshold ramp's steps of dspCurve; audio thread. */
    CurveThresholdRamp curveThresholdRamp;
};
