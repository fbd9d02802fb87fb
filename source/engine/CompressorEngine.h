#pragma once

#include "engine/EngineCore.h"

/** The compressor engine as the processor and the editor see it: the host's entry points, the
    setting-side operations, the settings the listeners write and what the editor reads. All of it
    lives in EngineCore (see there for the audio-thread state and the storage prepare sizes); only
    what is named below is public, so the detection state, the routines, the filters, the
    look-ahead storage and the meter points stay the engine's own.

    The tests reach the rest through EngineTestAccess. */
class CompressorEngine : private EngineCore
{
public:
    //==============================================================================
    // Host entry points

    /** Sizes the look-ahead storage for a new rate. Host's preparing thread, while no block runs. */
    using EngineCore::prepare;
    /** One block in place. Audio thread. */
    using EngineCore::processBlock;
    /** The host's bypass, aligned with the reported latency. Audio thread. */
    using EngineCore::processBypassed;
    /** Clears delay lines, filter and follower states. Audio or host thread, never during a block. */
    using EngineCore::reset;

    //==============================================================================
    // Setting side: operations of the listeners and the processor. Any setting thread, unless
    // said otherwise.

    /** The mode from the switches, with its change flag. */
    using EngineCore::updateProcessingMode;
    /** Stores the input-slider mode and recomputes the input-gain settings. */
    using EngineCore::setInputSliderMode;
    /** The two input-gain settings from the input gain, the slider mode and the key source. */
    using EngineCore::updateInputGainSettings;
    /** Drops the construction's filter and detector changes. Constructing thread, before any block. */
    using EngineCore::forgetConstructionChanges;
    /** Mid/side, link and balance off for one channel. Host's preparing thread, while no block runs. */
    using EngineCore::dropStereoSettings;

    /** The latency of the look-ahead modes in samples (the delay lines' length, set by prepare).
        Any thread. */
    int lookAheadLatency() const noexcept { return delayLength.load(); }

    //==============================================================================
    // Settings, written from any setting thread (the listeners): value first, then the
    // setting's own flag, then the summary flag `parametersChanged` or `detectorSettingsChanged`.
    // The audio thread takes them over at the next active block. The mode, its change flag and
    // the input-slider mode are settings too, set only through the operations above.

    // Switches
    using EngineCore::auditionOn;
    using EngineCore::channelsLinked;
    using EngineCore::feedbackOn;
    using EngineCore::filterOn;
    using EngineCore::keySource;
    using EngineCore::lookAheadOn;
    using EngineCore::midSideOn;

    // Gains, on/off and the summary flag
    using EngineCore::audioInputGainSetting;
    using EngineCore::detectorGainSetting;
    using EngineCore::drySetting;
    using EngineCore::inputGain;
    using EngineCore::makeupGain;
    using EngineCore::masterGain;
    using EngineCore::onOffTransitionRequest;
    using EngineCore::parametersChanged;
    using EngineCore::pluginOn;
    using EngineCore::processingActive;
    using EngineCore::ratio;
    using EngineCore::thresholdDb;
    using EngineCore::wetSetting;

    /** The ramps: the listeners write only `target` (`wetTarget`, `dryTarget`) and
        `restartRequested`; the rest of each ramp is the audio thread's. */
    using EngineCore::audioInputGainRamp;
    using EngineCore::balanceRamp;
    using EngineCore::detectorGainRamp;
    using EngineCore::makeupRamp;
    using EngineCore::masterRamp;
    using EngineCore::thresholdRamp;
    using EngineCore::wetDryRamp;

    // Side-chain filter
    using EngineCore::filterChanged;
    using EngineCore::filterFrequency;
    using EngineCore::filterType;

    // Detector settings handed to the follower
    using EngineCore::attackChanged;
    using EngineCore::attackMs;
    using EngineCore::autoRelease;
    using EngineCore::autoReleaseChanged;
    using EngineCore::detectorSettingsChanged;
    using EngineCore::diode;
    using EngineCore::diodeChanged;
    using EngineCore::followerChanged;
    using EngineCore::followerMode;
    using EngineCore::holdChanged;
    using EngineCore::holdMs;
    using EngineCore::releaseChanged;
    using EngineCore::releaseMs;

    // Look-ahead
    using EngineCore::lookAheadChanged;
    using EngineCore::lookAheadMs;

    //==============================================================================
    // What the editor reads and writes (through the processor's members of the same names)

    /** The curve every routine uses: the ratio and knee listeners (any setting thread) and the
        graph's threshold handle (message thread) store its settings; the audio thread derives
        the rest. */
    using EngineCore::dspCurve;
    /** The meters' frame FIFOs and enable flags: the meter components read and set them on the
        message thread, the audio thread writes the frames. */
    using EngineCore::meterFeed;
    /** The input meter shows the detector's key level. Written by the editor (message thread),
        read by the audio thread. */
    using EngineCore::inputMeterShowsKey;

private:
    friend struct EngineTestAccess;
};
