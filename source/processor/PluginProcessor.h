#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/CompressorEngine.h"
#include "engine/TransferCurve.h"
#include "processor/EditorHooks.h"
#include "processor/ParamListeners.h"
#include "processor/UndoHistoryVT.h"

/** The plug-in instance: buses, the 21 parameters and the state properties, the A and B
    states, the undo manager and the preset history, and the compressor engine it runs. */
class QorWrenAudioProcessor : public juce::AudioProcessor
{
public:
    using UndoHistoryVT = ::UndoHistoryVT;

    /** Host's thread (normally the message thread). */
    QorWrenAudioProcessor();
    /** Host's thread; the editor, if any, is gone already. */
    ~QorWrenAudioProcessor() override;

    const juce::String getName() const override;

    /** Host's preparing thread, while no block runs. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** Audio thread: the host's bypass keeps look-ahead modes aligned with the reported latency. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    /** Host's thread on transport stop, never during a block: no old audio replays at the next start. */
    void reset() override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    /** Message thread. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    /** Host's thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Host's thread; never touches editor components. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    // Parameters and state
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::ValueTree stateB;
    UndoHistoryVT undoHistory;
    std::vector<juce::ValueTree> copyHistory;

    // Lifecycle bookkeeping
    int preparedBlockSize = 1;
    int preparedSampleRate = 1;
    BusesLayout lastBusesLayout;
    std::atomic<int> mainChannelCount { 0 };

    /** The engine; its `dspCurve` is the curve the audio uses. */
    CompressorEngine engine;

    //==============================================================================
    // Shared with the editor's graph and meters (message thread unless said otherwise)
    TransferCurve graphCurve;
    std::atomic<float> graphZoomFloor { -24.0f };
    std::atomic<float> graphGridStep { 0.0f };
    /** The open editor's level meters and level history (non-owning; the components clear these
        before they go). */
    std::atomic<juce::Component*> levelMeters { nullptr };
    std::atomic<juce::Component*> levelHistory { nullptr };
    /** The meters' enable flags; they live with the frame FIFOs in `engine.meterFeed`, which the
        meters read on the message thread. */
    std::atomic<bool>& levelMetersEnabled = engine.meterFeed.levelMetersEnabled;
    std::atomic<bool>& levelHistoryEnabled = engine.meterFeed.levelHistoryEnabled;

    // Editor bookkeeping kept here so that it outlives the editor (message thread)
    bool showingB = false;
    bool presetOutOfChooser = false;
    juce::String currentPresetFile;
    bool editorLinkFlag = false;

    /** The automatic-release value the AUTO_REL_ID listener last saw. */
    std::atomic<bool> lastAutoReleaseValue { false };

    //==============================================================================
    /** Delivers what host and audio threads want of the editor and the meters on the message
        thread: run pending requests now when already there, else post them. */
    void requestEditorLayout();
    void requestMeterVisibilityUpdate();
    void requestAutoReleaseTimer();
    /** Runs pending editor requests at once; message thread (tests flush the bridge with it). */
    void flushEditorRequests();

    /** The active editor's hooks, or null. Message thread. */
    ProcessorEditorHooks* getEditorHooks();

private:
    void createParameterListeners();
    void createStateListeners();
    /** Applies channel type, link and balance again once the channel count allows them. */
    void reapplyChannelSettings();
    void setStateDefaults();
    void loadDefaultPreset();

    /** Carries requests to the message thread. Host threads post an async update; the audio
        thread only raises a flag, which a slow timer on the message thread picks up. */
    class EditorBridge : public juce::AsyncUpdater,
                         private juce::Timer
    {
    public:
        explicit EditorBridge (QorWrenAudioProcessor& p) : owner (p) {}
        ~EditorBridge() override
        {
            stopTimer();
            cancelPendingUpdate();
        }
        void start() { startTimer (20); }
        void handleAsyncUpdate() override;

        std::atomic<bool> layoutPending { false }, metersPending { false }, autoReleasePending { false };

    private:
        void timerCallback() override
        {
            if (autoReleasePending.load (std::memory_order_relaxed))
                handleAsyncUpdate();
        }

        QorWrenAudioProcessor& owner;
    };

    EditorBridge editorBridge { *this };

    std::vector<std::unique_ptr<ListenerBase>> parameterListeners;
    std::vector<std::unique_ptr<ListenerBase>> stateListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorWrenAudioProcessor)
};
