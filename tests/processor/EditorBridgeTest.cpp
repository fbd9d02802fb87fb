/*
 * Checks what an open editor and its meters hear from the processor, in which order and on which
 * thread. The recording editor, the two meters and the property listeners write into one CallLog,
 * which the test empties with take() after a step and compares with the expected calls. The
 * scenario runs twice, first with prepare, parameter changes and restore made on the message
 * thread, then on a worker. In the worker run, editor requests wait until flushEditorRequests(),
 * and property listeners until deliverPendingChanges().
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "processor/EditorHooks.h"
#include "processor/ParamListeners.h"
#include "processor/PluginProcessor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
    using namespace StateIDs;

    /** What the fake editor and meters were asked, in order, and whether each call came on the
        message thread. */
    struct CallLog
    {
        // Records a call from whichever thread makes it. Tree listeners pass false because they
        // run on the thread that changed the tree; other callers must be on the message thread or
        // are noted as offenders too.
        void add (const juce::String& call, bool mustBeOnMessageThread = true)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            calls.push_back (call);
            if (mustBeOnMessageThread && ! juce::MessageManager::existsAndIsCurrentThread())
                offMessageThread.push_back (call);
        }

        // Returns the calls so far and leaves the list empty, so each step is compared alone. The
        // offenders stay, which lets one check at the end cover the whole run.
        std::vector<juce::String> take()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return std::exchange (calls, {});
        }

        // Guards both lists below.
        std::mutex mutex;
        std::vector<juce::String> calls;
        std::vector<juce::String> offMessageThread;
    };

    // Stands for the level meters or the history and turns the visibilityChanged() call the
    // processor makes into a log entry. It holds the log by reference, so the log must outlive it.
    struct RecordingMeter final : juce::Component
    {
        RecordingMeter (CallLog& l, const juce::String& n) : log (l), name (n) {}
        void visibilityChanged() override { log.add (name + " visibilityChanged"); }

        CallLog& log;
        juce::String name;
    };

    /** The processor's view of an editor: the hooks, its own state-tree listener registered with
        the processor, and the four state-property listeners on the message-thread route. */
    class RecordingEditor final : public juce::AudioProcessorEditor,
                                  public ProcessorEditorHooks,
                                  private juce::ValueTree::Listener
    {
    public:
        RecordingEditor (QorWrenAudioProcessor& p, CallLog& l) : juce::AudioProcessorEditor (p), owner (p), log (l)
        {
            setSize (100, 100);

            // The Value is asked to update synchronously, so it notifies on the changing thread.
            // Moving the callback to the message thread is then the job of the listener's route.
            for (const auto* id : { &SHOW_GRAPH_ID, &fZoomID, &MONITOR_SPEED_ID, &inpMonitorForSC })
            {
                const juce::String name (*id);
                guiListeners.push_back (std::make_unique<QorNA_ParamListener<const float&>> (
                    owner.valueTreeState.state.getPropertyAsValue (name, &owner.undoManager, true),
                    [this, name] (const float& v) { log.add (name + " " + juce::String (v, 1)); },
                    StateListenerRoute::messageThread));
            }

            // The listener is both made known to the processor and added to the tree; the
            // destructor undoes the two steps in reverse, so neither keeps a pointer to a dead
            // editor.
            owner.setEditorStateListener (this);
            owner.valueTreeState.state.addListener (this);
        }

        ~RecordingEditor() override
        {
            owner.valueTreeState.state.removeListener (this);
            owner.setEditorStateListener (nullptr);
        }

        // Runs waiting callbacks by hand, since the test occupies the message thread and never
        // runs a message loop.
        void deliverPendingChanges()
        {
            for (auto& l : guiListeners)
                l->deliverPendingChange();
        }

        void addControls() override { log.add ("addControls"); }
        void attachControls() override { log.add ("attachControls"); }
        void installValueTexts() override { log.add ("installValueTexts"); }
        void layOutControls() override { log.add ("layOutControls"); }
        void startAutoReleaseTimer (int ms) override { log.add ("startAutoReleaseTimer " + juce::String (ms)); }

    private:
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            // Only the five audio-relevant properties may reach the editor's own listener. It runs
            // on the restoring thread, as every tree listener does.
            log.add (tree.hasType ("PARAM") ? juce::String ("heard a parameter value") : "heard " + key.toString(), false);
        }

        QorWrenAudioProcessor& owner;
        CallLog& log;
        std::vector<std::unique_ptr<QorNA_ParamListener<const float&>>> guiListeners;
    };

    // The log belongs to the derived class and goes before the base processor does, so an editor
    // must be destroyed before this object.
    struct ProcessorWithRecordingEditor final : QorWrenAudioProcessor
    {
        juce::AudioProcessorEditor* createEditor() override { return new RecordingEditor (*this, log); }
        CallLog log;
    };

    // A layout needs one entry per bus, so the second input is listed as disabled rather than left
    // out.
    juce::AudioProcessor::BusesLayout mainLayout (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
        return layout;
    }

    using Calls = std::vector<juce::String>;

    // What one new channel layout asks for: first the two meters, then the four editor hooks, in
    // exactly this order.
    const Calls layoutCalls { "meters visibilityChanged", "history visibilityChanged",
                              "addControls", "attachControls", "installValueTexts", "layOutControls" };
}

TEST (EditorBridgeCrossThread, TheEditorAndMetersHearPrepareRestoreAndAutoReleaseOnTheMessageThreadInOrder)
{
    // A second processor supplies the saved state, so the values arrive through a real restore and
    // not through edits of the tested tree.
    juce::MemoryBlock blob;
    {
        QorWrenAudioProcessor other;
        auto& state = other.valueTreeState.state;
        state.setProperty (SHOW_GRAPH_ID, false, nullptr);
        state.setProperty (fZoomID, -48.0, nullptr);
        state.setProperty (MONITOR_SPEED_ID, 60.0, nullptr);
        state.setProperty (inpMonitorForSC, true, nullptr);
        state.setProperty (AHE_ID, 5.0, nullptr);
        auto* threshold = other.valueTreeState.getParameter (ParameterIDs::THRESHOLD_ID);
        // Hosts set parameters on a 0 to 1 scale, so -30 is converted first; it must come back as
        // exactly -30 after the restore.
        threshold->setValueNotifyingHost (threshold->convertTo0to1 (-30.0f));
        other.getStateInformation (blob);
    }

    for (const bool fromWorker : { false, true })
    {
        SCOPED_TRACE (fromWorker ? "from a worker thread" : "from the message thread");

        const auto onCallingThread = [fromWorker] (const std::function<void()>& f)
        {
            // Joining at once makes a worker step as sequential as a direct call: when this
            // returns, the step is over and the log can be compared without a race.
            if (fromWorker)
                std::thread (f).join();
            else
                f();
        };

        ProcessorWithRecordingEditor p;
        auto& log = p.log;
        p.setBusesLayout (mainLayout (juce::AudioChannelSet::stereo()));
        // The caller owns the editor that createEditorIfNeeded() returns.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        auto& recording = dynamic_cast<RecordingEditor&> (*editor);
        RecordingMeter meters (log, "meters"), history (log, "history");
        p.levelMeters.store (&meters);
        p.levelHistory.store (&history);
        // Drops whatever setting up the editor and meters recorded.
        log.take();

        // The first prepare meets a new layout; graphCurve changes only on the message thread.
        p.graphCurve.follower.attackCoef = 0.5f;
        onCallingThread ([&] { p.prepareToPlay (48000.0, 512); });
        // A worker prepare must leave the log empty and the curve at its marker 0.5; the flush
        // then makes both changes, and the coefficient becomes 0.
        if (fromWorker)
        {
            EXPECT_TRUE (log.take().empty());
            EXPECT_EQ (p.graphCurve.follower.attackCoef, 0.5f);
            p.flushEditorRequests();
        }
        EXPECT_EQ (p.graphCurve.follower.attackCoef, 0.0f);
        EXPECT_EQ (log.take(), layoutCalls);

        onCallingThread ([&] { p.prepareToPlay (48000.0, 512); });
        // Flushed in both runs, so a request queued by mistake would show up here.
        p.flushEditorRequests();
        EXPECT_TRUE (log.take().empty()) << "an identical prepare asks nothing";

        // Mono is a new layout after stereo, so the full sequence is due once more.
        p.setBusesLayout (mainLayout (juce::AudioChannelSet::mono()));
        onCallingThread ([&] { p.prepareToPlay (48000.0, 512); });
        p.flushEditorRequests();
        EXPECT_EQ (log.take(), layoutCalls);
        EXPECT_EQ (p.mainChannelCount.load(), 1);

        // Switching automatic release on starts the timer; on the message thread at once.
        auto* autoRelease = p.valueTreeState.getParameter (ParameterIDs::AUTO_REL_ID);
        // The lambda makes the change on the thread under test, as host automation might.
        const auto setAutoRelease = [&] (float v) { onCallingThread ([&] { autoRelease->setValueNotifyingHost (v); }); };
        setAutoRelease (1.0f);
        if (fromWorker)
        {
            EXPECT_TRUE (log.take().empty());
            p.flushEditorRequests();
        }
        EXPECT_EQ (log.take(), (Calls { "startAutoReleaseTimer 10" }));
        setAutoRelease (1.0f);
        p.flushEditorRequests();
        EXPECT_TRUE (log.take().empty()) << "an unchanged value starts no timer";

        // A restore: the editor's own listener hears the five properties (here only the changed
        // look-ahead time), the four GUI listeners run on the message thread, and automatic
        // release, switched off again, starts the timer there.
        p.valueTreeState.copyState(); // the tree takes the automated value before the restore
        log.take();
        onCallingThread ([&] { p.setStateInformation (blob.getData(), (int) blob.getSize()); });
        // A set, because the order among these listeners is not part of the contract. Values are
        // logged as floats with one decimal, so false reads "0.0" and true "1.0".
        std::set<juce::String> expected { "SHOW_GRAPH_ID 0.0", "fZoomID -48.0", "MONITOR_SPEED_ID 60.0", "inpMonitorForSC 1.0",
                                          "startAutoReleaseTimer 10" };
        if (fromWorker)
        {
            EXPECT_EQ (log.take(), (Calls { "heard AHE_ID" })) << "the GUI listeners and the timer wait for the message thread";
            // Two separate queues: this one holds the property listeners, the flush after it the
            // timer request.
            recording.deliverPendingChanges();
            p.flushEditorRequests();
        }
        else
        {
            expected.insert ("heard AHE_ID");
        }
        const auto calls = log.take();
        EXPECT_EQ (std::set<juce::String> (calls.begin(), calls.end()), expected);
        // The set would fold repeated calls into one; comparing sizes catches a listener that ran
        // twice.
        EXPECT_EQ (calls.size(), expected.size());
        EXPECT_EQ (p.valueTreeState.getRawParameterValue (ParameterIDs::THRESHOLD_ID)->load(), -30.0f);

        // The message is built just on failure, so front() is not reached for an empty list.
        EXPECT_TRUE (log.offMessageThread.empty()) << log.offMessageThread.front();

        // The meters are unpublished while they still exist, and the processor is told about the
        // editor's end before the editor is deleted, as the framework requires.
        p.levelMeters.store (nullptr);
        p.levelHistory.store (nullptr);
        p.editorBeingDeleted (editor.get());
        editor.reset();
    }
}
