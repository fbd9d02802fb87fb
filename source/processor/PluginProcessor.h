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

    /** The engine. Constructed before the editor-facing members below, which refer into it. */
    CompressorEngine engine;

    //==============================================================================
    // What the editor side reads and writes directly, by these names. Owner: who writes the
    // member (the editor means the editor, its controls, graph and meters). Thread: where it is
    // written and read. Nothing here is ever touched by the processor from a component.

    /** Owner: the editor's slider listener and the graph's handles. Message thread only: the
        graph draws it, and prepare's reset of its follower is posted to the message thread. */
    TransferCurve graphCurve;
    /** The engine's curve. Owner: the ratio and knee listeners (any setting thread) and the
        graph's threshold handle (message thread) store its settings; the audio thread derives
        the rest and reads it. */
    TransferCurve& dspCurve = engine.dspCurve;
    /** Lowest level of the graph and meters, dB. Owner: the editor. Written on the message
        thread, read there. */
    std::atomic<float> graphZoomFloor { -24.0f };
    /** Grid step of the graph's and meters' rulers, dB. Owner: the editor. Message thread. */
    std::atomic<float> graphGridStep { 0.0f };
    /** The open editor's level meters and level history (non-owning). Owner: the components,
        which set them when made and clear them first in their destructors. Message thread;
        prepare asks them for visibilityChanged through the editor bridge. */
    std::atomic<juce::Component*> levelMeters { nullptr };
    std::atomic<juce::Component*> levelHistory { nullptr };
    /** The meters' enable flags: the engine pushes meter points only while they are set. Owner:
        the components (message thread); read by the audio thread. */
    std::atomic<bool>& levelMetersEnabled = engine.meterFeed.levelMetersEnabled;
    std::atomic<bool>& levelHistoryEnabled = engine.meterFeed.levelHistoryEnabled;
    /** The frame FIFOs the meter components read (reader side on the message thread, producer
        the audio thread). They belong to the engine, so they outlive every component. */
    MeterFeed& meterFeed = engine.meterFeed;
    /** The input meter shows the detector's key level. Owner: the editor's `inpMonitorForSC`
        listener (message thread); read by the audio thread. */
    std::atomic<bool>& inputMeterShowsKey = engine.inputMeterShowsKey;
    /** The A/B switch shows B. Owner: the editor's A/B action. Message thread. */
    bool showingB = false;
    /** The current preset was opened outside the preset selector, and its full path. Owner: the
        preset browser. Message thread. */
    bool presetOutOfChooser = false;
    juce::String currentPresetFile;
    /** The channel-link button's state as the editor last set it; the balance value texts read
        it. Owner: the editor. Message thread (atomic, as paint code reads it). */
    std::atomic<bool> editorLinkFlag { false };
    /** The main input's channel count, at most 2. Owner: prepare (host's preparing thread), and
        the editor before the first prepare; the editor and the channel listeners read it. */
    std::atomic<int> mainChannelCount { 0 };

    /** The editor's own listener on state A (null while no editor is open): a state restore on
        any thread leaves it out of the changes of the window settings, the preset bookkeeping
        and the parameter values. The editor registers it when made and clears it first when it
        goes. Message thread; read by the restoring thread. */
    void setEditorStateListener (juce::ValueTree::Listener* listener) noexcept { editorStateListener.store (listener); }
    juce::ValueTree::Listener* getEditorStateListener() const noexcept { return editorStateListener.load(); }

    /** The automatic-release value the AUTO_REL_ID listener last saw. */
    std::atomic<bool> lastAutoReleaseValue { false };

    //==============================================================================
    /** Delivers what host and audio threads want of the editor and the meters on the message
        thread: run at once when already there, else posted (host threads) or raised as a flag
        that a slow timer on the message thread picks up (the automatic-release request, which
        may come from the audio thread). */
    void requestEditorLayout();
    void requestMeterVisibilityUpdate();
    void requestAutoReleaseTimer();
    /** Resets graphCurve's follower for `sampleRate` on the message thread. */
    void requestGraphFollowerReset (double sampleRate);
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
        ~EditorBridge() override { stop(); }

        /** Message thread (constructor). */
        void start() { startTimer (20); }
        /** Nothing pending runs after this. Any thread, before the processor's members go. */
        void stop()
        {
            stopTimer();
            cancelPendingUpdate();
        }

        /** Message thread. */
        void handleAsyncUpdate() override;

        /** Posts the pending requests, or runs them when already on the message thread. */
        void deliver();

        std::atomic<bool> layoutPending { false }, metersPending { false }, autoReleasePending { false },
                          graphResetPending { false };
        std::atomic<double> graphResetRate { 0.0 };

    private:
        /** Message thread. */
        void timerCallback() override
        {
            if (autoReleasePending.load (std::memory_order_relaxed))
                handleAsyncUpdate();
        }

        QorWrenAudioProcessor& owner;
    };

    EditorBridge editorBridge { *this };
    std::atomic<juce::ValueTree::Listener*> editorStateListener { nullptr };

    std::vector<std::unique_ptr<ListenerBase>> parameterListeners;
    std::vector<std::unique_ptr<ListenerBase>> stateListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorWrenAudioProcessor)
};
