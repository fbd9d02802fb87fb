/*
 * Runs the plug-in's life cycle: it sets up parameters, state and listeners, prepares the engine
 * and hands it each audio block, and passes requests from other threads to the editor. A request
 * sets an atomic flag in the bridge; the bridge then handles it at once on the message thread,
 * posts an update, or leaves the flag for its timer. One handler consumes the flags of all request
 * kinds, so repeated requests merge into one.
 */
#include "PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/Constants.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterLayout.h"

// The sidechain input is declared but off by default, so the host has to enable it. The parameter
// tree takes the address of the undo manager, which is declared before it and therefore outlives
// it.
QorWrenAudioProcessor::QorWrenAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      valueTreeState (*this, &undoManager, StateIDs::stateType, createParameterLayout()),
      stateB (StateIDs::stateType)
{
    createParameterListeners();
    // Must come before the state listeners are made: each one runs its function once on creation
    // with the property's current value, which has to be the default by then.
    setStateDefaults();
    createStateListeners();

    bootstrapFactoryPresets();

    // Placed after the listeners have been made and before the default preset loads, so changes
    // made by that preset come after this call.
    engine.forgetConstructionChanges();

    loadDefaultPreset();

    // Started last, so the timer cannot ask for work while the constructor is still setting up.
    editorBridge.start();
}

QorWrenAudioProcessor::~QorWrenAudioProcessor()
{
    // First: no posted or polled request may reach the editor or the members while they go.
    editorBridge.stop();

    // Members go in reverse order of declaration, so the history would be destroyed before the
    // undo manager that notifies it.
    undoManager.removeChangeListener (&undoHistory);

    // Each listener unregisters itself in its destructor, so it has to go while the state and
    // parameters it listens to still exist. Popping from the back removes the newest first.
    while (! stateListeners.empty())
        stateListeners.pop_back();
    while (! parameterListeners.empty())
        parameterListeners.pop_back();
}

void QorWrenAudioProcessor::setStateDefaults()
{
    using namespace StateIDs;
    auto& state = valueTreeState.state;
    // The null undo manager keeps these defaults out of the undo history.
    state.setProperty (INP_SLIDER_ID, false, nullptr);
    state.setProperty (AHE_ON_OFF_ID, false, nullptr);
    state.setProperty (AHE_ID, 0.0, nullptr);
    state.setProperty (SIDECHAIN_SET_ID, false, nullptr);
    state.setProperty (AUDITION_ID, false, nullptr);
    state.setProperty (fZoomID, -24.0, nullptr);
    state.setProperty (inpMonitorForSC, false, nullptr);
    state.setProperty (MONITOR_SPEED_ID, 40.0, nullptr);
    state.setProperty (EDITOR_SCALE_ID, true, nullptr);
    state.setProperty (SHOW_GRAPH_ID, true, nullptr);
    state.setProperty (IS_ALL_PRESET_VALUES_ID, true, nullptr);
    state.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 1, nullptr);
    state.setProperty (IsPresetOutOfChooser, false, nullptr);
    state.setProperty (PresetFile, defaultPresetName, nullptr);
}

//==============================================================================
const juce::String QorWrenAudioProcessor::getName() const { return "qorWren"; }

void QorWrenAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The rounded rate serves only to detect a change; the engine receives the exact one.
    const int rate = juce::roundToInt (sampleRate);
    const int inputChannels = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;

    // A repeated call with the same block size, rounded rate and main input count ends here,
    // without preparing the engine again.
    if (samplesPerBlock == preparedBlockSize && rate == preparedSampleRate && mainChannelCount.load() == inputChannels)
        return;

    preparedBlockSize = samplesPerBlock;
    preparedSampleRate = rate;
    const int processed = juce::jmin (inputChannels, 2);
    // Stored before the channel settings are applied again below, because the channel listeners
    // read this count.
    mainChannelCount.store (processed);

    engine.prepare (sampleRate, processed, getTotalNumOutputChannels());

    if (engine.lookAheadOn.load())
        setLatencySamples (engine.lookAheadLatency());

    // The graph reads its curve on the message thread: the reset goes there.
    requestGraphFollowerReset (sampleRate);

    // Mid/side, link and balance are dropped while fewer than two channels are known.
    reapplyChannelSettings();

    requestMeterVisibilityUpdate();

    const auto layout = getBusesLayout();
    const auto sameSets = [] (const juce::Array<juce::AudioChannelSet>& a, const juce::Array<juce::AudioChannelSet>& b)
    { return a == b; };

    // The stored layout starts without buses, so the first call to get this far always differs and
    // requests an editor layout.
    if (sameSets (layout.inputBuses, lastBusesLayout.inputBuses) && sameSets (layout.outputBuses, lastBusesLayout.outputBuses))
        return;

    lastBusesLayout = layout;
    requestEditorLayout();
}

void QorWrenAudioProcessor::releaseResources() {}

void QorWrenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Bus buffers refer to the channels of the block and copy nothing, so writing to the main
    // channels also changes what this key shows. A disabled sidechain bus yields a buffer without
    // channels.
    const auto mainKey = getBusBuffer (buffer, true, 0);
    const auto sideChainKey = getBusCount (true) > 1 ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();
    engine.processBlock (buffer, mainKey, sideChainKey);
}

void QorWrenAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto mainKey = getBusBuffer (buffer, true, 0);
    const auto sideChainKey = getBusCount (true) > 1 ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();
    engine.processBypassed (buffer, mainKey, sideChainKey);
}

void QorWrenAudioProcessor::reset()
{
    engine.reset();
}

double QorWrenAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QorWrenAudioProcessor::acceptsMidi() const { return false; }
bool QorWrenAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* QorWrenAudioProcessor::createEditor() { return new QorWrenAudioProcessorEditor (*this); }
bool QorWrenAudioProcessor::hasEditor() const { return true; }

int QorWrenAudioProcessor::getNumPrograms() { return 1; }
int QorWrenAudioProcessor::getCurrentProgram() { return 0; }
void QorWrenAudioProcessor::setCurrentProgram (int) {}
const juce::String QorWrenAudioProcessor::getProgramName (int) { return {}; }
void QorWrenAudioProcessor::changeProgramName (int, const juce::String&) {}

bool QorWrenAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto out = layout.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    // Only mono to mono and stereo to stereo pass; the sidechain's channel set is not checked.
    return layout.getMainInputChannelSet() == out;
}

//==============================================================================
ProcessorEditorHooks* QorWrenAudioProcessor::getEditorHooks()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    // Gives null both when no editor is open and when the active one does not implement the hooks.
    return dynamic_cast<ProcessorEditorHooks*> (getActiveEditor());
}

void QorWrenAudioProcessor::requestEditorLayout()
{
    // The flag is set before delivery, since the handler acts only on flags it finds raised.
    editorBridge.layoutPending.store (true);
    editorBridge.deliver();
}

void QorWrenAudioProcessor::requestMeterVisibilityUpdate()
{
    editorBridge.metersPending.store (true);
    editorBridge.deliver();
}

void QorWrenAudioProcessor::requestGraphFollowerReset (double sampleRate)
{
    // The rate is stored before the flag: the handler takes the flag first and then reads the
    // rate, so the other order could pair a new request with an old rate.
    editorBridge.graphResetRate.store (sampleRate);
    editorBridge.graphResetPending.store (true);
    editorBridge.deliver();
}

void QorWrenAudioProcessor::requestAutoReleaseTimer()
{
    editorBridge.autoReleasePending.store (true);

    // Elsewhere this may be the audio thread: the flag alone, no lock and no allocation; the
    // bridge's timer picks it up.
    if (juce::MessageManager::existsAndIsCurrentThread())
        flushEditorRequests();
}

void QorWrenAudioProcessor::flushEditorRequests()
{
    // Withdraws a posted update first, as the direct call below does its work and a second run
    // would find nothing to do.
    editorBridge.cancelPendingUpdate();
    editorBridge.handleAsyncUpdate();
}

void QorWrenAudioProcessor::EditorBridge::deliver()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        owner.flushEditorRequests();
    else
        triggerAsyncUpdate();
}

void QorWrenAudioProcessor::EditorBridge::handleAsyncUpdate()
{
    // Exchange reads and clears the flag in one step, so a request arriving during the work raises
    // it again and is not lost.
    if (graphResetPending.exchange (false))
    {
        auto& follower = owner.graphCurve.follower;
        follower.attackCoef = 0.0f;
        follower.releaseCoef = 0.0f;
        follower.attackTimeMs = 0.0f;
        follower.releaseTimeMs = 0.0f;
        // With automatic release on, the follower is updated for the new rate straight after being
        // cleared.
        if (follower.autoReleaseOn)
            follower.updateAutoRelease ((float) graphResetRate.load());
    }

    if (metersPending.exchange (false))
    {
        // The pointers are null while no meter components exist; the request is then used up
        // without effect.
        if (auto* meters = owner.levelMeters.load())
            meters->visibilityChanged();
        if (auto* history = owner.levelHistory.load())
            history->visibilityChanged();
    }

    auto* hooks = owner.getEditorHooks();

    // The exchange stands first in the condition, so the flag is cleared even without an editor
    // and the request does not wait for a later one.
    if (layoutPending.exchange (false) && hooks != nullptr)
    {
        hooks->addControls();
        hooks->attachControls();
        hooks->installValueTexts();
        hooks->layOutControls();
    }

    // The bridge's timer checks this flag every 20 ms, which bounds how soon a request raised on
    // the audio thread is noticed.
    if (autoReleasePending.exchange (false) && hooks != nullptr)
        hooks->startAutoReleaseTimer (10);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership of the new instance.
    return new QorWrenAudioProcessor();
}
