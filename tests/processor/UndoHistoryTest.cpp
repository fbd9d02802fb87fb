/*
 * Checks the undo history that keeps a state snapshot and a preset name for each preset change,
 * next to JUCE's undo manager. The History fixture drives a whole processor: PresetChange pushes
 * and steps through entries, while a gesture is an undoable edit that adds none. The history
 * learns from the manager's change messages when undone entries can no longer be redone, so each
 * helper delivers those messages before a test looks. Snapshots and names are two lists with a
 * position each, and both have to move together. The last tests use the history by itself, once
 * from two threads.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "processor/StateCopy.h"

#include <thread>

namespace
{
    using namespace StateIDs;

    // Holds the threshold alone, so loading it leaves the other parameters as they are. It has
    // none of the five state properties, and copyParameterState therefore turns those off.
    juce::ValueTree presetWithThreshold (float threshold)
    {
        juce::ValueTree preset (stateType);
        juce::ValueTree child (paramType);
        child.setProperty (idProperty, ParameterIDs::THRESHOLD_ID, nullptr);
        child.setProperty (valueProperty, threshold, nullptr);
        preset.appendChild (child, nullptr);
        return preset;
    }

    /** Does to the history what the editor's undoable preset change does: the first perform
        overwrites the current entries with the live state and file, loads the preset and pushes
        the new pair; undo steps back and brings the snapshot back; redo steps forward and loads
        the preset again. */
    class PresetChange final : public juce::UndoableAction
    {
    public:
        PresetChange (QorWrenAudioProcessor& p, juce::ValueTree presetTree, juce::String presetFile)
            : processor (p), preset (std::move (presetTree)), file (std::move (presetFile)) {}

        bool perform() override
        {
            auto& history = processor.undoHistory;
            auto& a = processor.valueTreeState.state;

            // The undo manager calls perform for a redo as well. The entry already exists then, so
            // this branch only steps to it; pushing again would add a second one for the same
            // change.
            if (processor.undoManager.isPerformingUndoRedo())
            {
                history.stepForward();
                copyParameterState (a, preset, nullptr);
                processor.currentPresetFile = file;
                return true;
            }

            // Has to come before the preset is loaded. Edits made since the last preset change
            // exist only in the live state, and the next copy overwrites them.
            history.updateCurrentSnapshot ([&a] (juce::ValueTree& snapshot)
                                           { copyParameterState (snapshot, a, nullptr); });
            history.setCurrentPresetName (processor.currentPresetFile);
            copyParameterState (a, preset, nullptr);
            processor.currentPresetFile = file;
            // A ValueTree is a handle to shared data. Without createCopy the snapshot would be the
            // live state itself and change with each later edit.
            history.pushState (a.createCopy());
            // Goes with the pushState above. One without the other would leave the two lists with
            // different lengths and positions.
            history.pushPresetName (file);
            return true;
        }

        bool undo() override
        {
            auto& history = processor.undoHistory;
            // Step first: the two reads below return the entry at the current position, which must
            // already be the earlier one.
            history.stepBack();
            copyParameterState (processor.valueTreeState.state, history.getCurrentSnapshot(), nullptr);
            processor.currentPresetFile = history.getCurrentPresetName();
            return true;
        }

    private:
        QorWrenAudioProcessor& processor;
        juce::ValueTree preset;
        juce::String file;
    };

    struct History : ::testing::Test
    {
        void changePreset (float threshold, const juce::String& file)
        {
            p.undoManager.beginNewTransaction();
            // The undo manager takes ownership of the action, so there is no delete. The new
            // transaction before it makes each preset change one undo step.
            p.undoManager.perform (new PresetChange (p, presetWithThreshold (threshold), file));
            // The manager's change message is asynchronous and no message loop runs here. This
            // delivers it now, before the test checks the entries.
            p.undoManager.dispatchPendingMessages();
        }

        void undo()
        {
            p.undoManager.undo();
            p.undoManager.dispatchPendingMessages();
        }

        void redo()
        {
            p.undoManager.redo();
            p.undoManager.dispatchPendingMessages();
        }

        /** An undoable edit that is not a preset change, as a control gesture makes one. */
        void gesture (float threshold)
        {
            p.undoManager.beginNewTransaction();
            auto child = p.valueTreeState.state.getChildWithProperty (idProperty, ParameterIDs::THRESHOLD_ID);
            // Passing the undo manager records the write as an undoable action. Doing so also
            // discards whatever could still be redone, which is what the history has to react to.
            child.setProperty (valueProperty, threshold, &p.undoManager);
            p.undoManager.dispatchPendingMessages();
        }

        // Reads the parameter's own value, not the tree, so it also shows that a copy into the
        // tree arrived at the parameter.
        float threshold() { return p.valueTreeState.getRawParameterValue (ParameterIDs::THRESHOLD_ID)->load(); }

        // Checks both lists against the same numbers, so that a step or a push reaching only one
        // of them fails.
        void expectEntries (int count, int current)
        {
            EXPECT_EQ (p.undoHistory.getNumSnapshots(), count);
            EXPECT_EQ (p.undoHistory.getNumPresetNames(), count);
            EXPECT_EQ (p.undoHistory.getCurrentSnapshotIndex(), current);
            EXPECT_EQ (p.undoHistory.getCurrentPresetNameIndex(), current);
        }

        QorWrenAudioProcessor p;
    };
}

TEST_F (History, StartsWithTheDefaultStateAndAnEmptyName)
{
    // The first entry is there before any preset change, which gives the first undo something to
    // go back to.
    expectEntries (1, 0);
    EXPECT_TRUE (areParameterStatesEqual (p.undoHistory.getCurrentSnapshot(), p.valueTreeState.state));
    EXPECT_TRUE (p.undoHistory.getCurrentPresetName().isEmpty());
}

TEST_F (History, AGestureAfterUndoingTwoPresetChangesDropsTheirSnapshots)
{
    changePreset (-10.0f, "/p/One.qrp");
    changePreset (-20.0f, "/p/Two.qrp");
    undo();
    undo();
    // The undos removed nothing: start, One and Two are still there, and only the position went
    // from 2 to 0.
    expectEntries (3, 0);
    EXPECT_EQ (threshold(), -6.0f);

    gesture (-15.0f);
    // The gesture ended the chance to redo One and Two, so both entries after position 0 are gone.
    expectEntries (1, 0);
    EXPECT_TRUE (p.undoHistory.getCurrentPresetName().isEmpty());
}

TEST_F (History, UndoAndRedoOnlyMoveThePositions)
{
    changePreset (-10.0f, "/p/One.qrp");
    changePreset (-20.0f, "/p/Two.qrp");
    expectEntries (3, 2);
    undo();
    expectEntries (3, 1);
    EXPECT_EQ (threshold(), -10.0f);
    EXPECT_EQ (p.currentPresetFile, "/p/One.qrp");
    redo();
    expectEntries (3, 2);
    EXPECT_EQ (threshold(), -20.0f);
    EXPECT_EQ (p.undoHistory.getPresetName (1), "/p/One.qrp");
    EXPECT_EQ (p.undoHistory.getPresetName (2), "/p/Two.qrp");
}

TEST_F (History, UndoingAPresetChangeMadeAfterAnUndoGivesTheEarlierPresetNotTheUndoneOne)
{
    changePreset (-10.0f, "/p/One.qrp");
    changePreset (-20.0f, "/p/Two.qrp");
    undo();
    changePreset (-30.0f, "/p/Three.qrp");
    // Three has taken the place of Two, so the entries are start, One and Three, with Three
    // current.
    expectEntries (3, 2);

    undo();
    EXPECT_EQ (threshold(), -10.0f);
    EXPECT_EQ (p.currentPresetFile, "/p/One.qrp");
}

TEST_F (History, TheSnapshotKeepsEditsMadeBeforeTheNextPresetChange)
{
    changePreset (-10.0f, "/p/One.qrp");
    gesture (-15.0f);
    // Loading Two first writes the live -15 into the entry of One, which held -10 until then. The
    // undo therefore returns to the edited value.
    changePreset (-20.0f, "/p/Two.qrp");

    undo();
    EXPECT_EQ (threshold(), -15.0f);
}

TEST_F (History, IgnoresOtherBroadcastersButFollowsAClearedUndoHistory)
{
    changePreset (-10.0f, "/p/One.qrp");
    changePreset (-20.0f, "/p/Two.qrp");
    undo();
    undo();

    juce::ChangeBroadcaster other;
    other.addChangeListener (&p.undoHistory);
    // Without a look at who sent the message, the history would drop the two undone entries here.
    other.sendSynchronousChangeMessage();
    other.removeChangeListener (&p.undoHistory);
    expectEntries (3, 0);

    // With the manager emptied there is nothing left to redo, so the entries after the current one
    // have to go.
    p.undoManager.clearUndoHistory();
    p.undoManager.dispatchPendingMessages();
    expectEntries (1, 0);
}

TEST_F (History, RestoreWritesTheCurrentSnapshotOnly)
{
    changePreset (-10.0f, "/p/One.qrp");
    changePreset (-20.0f, "/p/Two.qrp");
    // Leaves the position at 1 with an entry on either side, so a restore that wrote to the wrong
    // entry would show.
    undo();

    QorWrenAudioProcessor other;
    auto* parameter = other.valueTreeState.getParameter (ParameterIDs::THRESHOLD_ID);
    // The parameter takes a value from 0 to 1, so -42 has to be converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-42.0f));
    juce::MemoryBlock blob;
    other.getStateInformation (blob);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    expectEntries (3, 1);
    const auto valueAt = [this] (int index)
    {
        return (float) p.undoHistory.getSnapshot (index).getChildWithProperty (idProperty, ParameterIDs::THRESHOLD_ID)[valueProperty];
    };
    EXPECT_EQ (valueAt (0), -6.0f);
    EXPECT_EQ (valueAt (1), -42.0f);
    EXPECT_EQ (valueAt (2), -20.0f);
}

//==============================================================================
TEST (UndoHistoryVT, StepsAndReadsStayInsideTheList)
{
    UndoHistoryVT history;
    EXPECT_FALSE (history.hasCurrentSnapshot());
    EXPECT_FALSE (history.getCurrentSnapshot().isValid());
    EXPECT_FALSE (history.setCurrentPresetName ("x"));
    // The callback must not run on an empty history, as there is no snapshot to hand to it; FAIL
    // reports it if it does.
    EXPECT_FALSE (history.updateCurrentSnapshot ([] (juce::ValueTree&)
                                                 { FAIL(); }));
    history.stepBack();
    history.stepForward();
    EXPECT_EQ (history.getCurrentSnapshotIndex(), 0);

    history.pushState (juce::ValueTree (stateType));
    history.pushPresetName ("a");
    history.pushState (juce::ValueTree (stateType));
    history.pushPresetName ("b");

    // Each push makes the new entry the current one, so the position is already at the last, 1,
    // and stays there.
    history.stepForward();
    EXPECT_EQ (history.getCurrentSnapshotIndex(), 1);
    history.stepBack();
    // The second step back starts from 0 and must not go below it.
    history.stepBack();
    EXPECT_EQ (history.getCurrentSnapshotIndex(), 0);
    EXPECT_EQ (history.getCurrentPresetNameIndex(), 0);
    EXPECT_EQ (history.getCurrentPresetName(), "a");
    // An index past either end gives an invalid tree, or an empty name, so a caller can test the
    // result instead of the index.
    EXPECT_FALSE (history.getSnapshot (2).isValid());
    EXPECT_FALSE (history.getSnapshot (-1).isValid());
    EXPECT_TRUE (history.getPresetName (5).isEmpty());
}

TEST (UndoHistoryVTCrossThread, ARestoreOnTheHostsThreadAndPresetChangesOnTheMessageThreadShareIt)
{
    // Run under the thread sanitizer this shows the lock; elsewhere it checks the lists stay paired.
    UndoHistoryVT history;
    history.pushState (juce::ValueTree (stateType));
    history.pushPresetName ({});

    // Made before the thread starts and only read afterwards, so it needs no lock of its own.
    const auto restored = juce::ValueTree (stateType).setProperty (AHE_ID, 1.0, nullptr);
    std::thread host ([&]
                      {
        for (int i = 0; i < 500; ++i)
            history.updateCurrentSnapshot ([&restored] (juce::ValueTree& s) { copyParameterState (s, restored, nullptr); }); });

    for (int i = 0; i < 500; ++i)
    {
        history.pushState (juce::ValueTree (stateType));
        history.pushPresetName ("p");
        history.stepBack();
        // Steps forward in one round out of three, so the position keeps shifting while the other
        // thread writes to whichever snapshot is current.
        if (i % 3 == 0)
            history.stepForward();
    }
    // The lists are compared only after the other thread has ended, so the numbers can no longer
    // change between two reads.
    host.join();

    EXPECT_EQ (history.getNumSnapshots(), history.getNumPresetNames());
    EXPECT_EQ (history.getCurrentSnapshotIndex(), history.getCurrentPresetNameIndex());
}
