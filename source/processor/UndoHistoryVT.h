#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <deque>
#include <mutex>

/** History of preset snapshots: the state as it was before each undoable preset change and the
    preset file then current, in two parallel lists with a current position each.

    The preset-change action overwrites the current entries with the live state and file, then
    pushes a new pair; its undo and redo step both positions back and forward and copy the
    current snapshot into the live state. Following the undo manager, the history drops the
    entries that can no longer be redone.

    Positions are indices. A position may stand one past the last entry (the end, also while the
    list is empty); reading there finds nothing. Steps never leave the list.

    Thread safety: the message thread (preset changes, undo-manager messages) and the host's
    thread (a restore writes the current snapshot) both reach it, so every operation takes a
    lock. Neither is the audio thread. */
class UndoHistoryVT : public juce::ChangeListener
{
public:
    UndoHistoryVT() = default;
    ~UndoHistoryVT() override;

    /** Drops every snapshot after the current one, appends `snapshot` (a deep copy of state A,
        owned from now on) and makes it current. Dropping first keeps an undone preset change
        from coming back: change to P1, to P2, undo, change to P3, undo must give P1. */
    void pushState (juce::ValueTree snapshot);
    /** Drops every name after the current one, appends `name` (a preset file's full path, or
        empty) and makes it current. Always called together with pushState. */
    void pushPresetName (juce::String name);

    /** Moves both positions one entry back; a position on the first entry stays. */
    void stepBack();
    /** Moves both positions one entry forward; a position on the last entry, or past it, stays. */
    void stepForward();

    /** True when the current snapshot position holds a snapshot. */
    bool hasCurrentSnapshot() const;
    /** A deep copy of the current snapshot, or an invalid tree when there is none. */
    juce::ValueTree getCurrentSnapshot() const;
    /** Runs `function (juce::ValueTree& snapshot)` on the current snapshot under the history's
        lock and returns true, or returns false when there is none. The function must not call
        back into the history. */
    template <typename Function>
    bool updateCurrentSnapshot (Function&& function)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (currentSnapshot >= snapshots.size())
            return false;
        function (snapshots[currentSnapshot]);
        return true;
    }

    /** The current preset name, or empty text when the position holds none. */
    juce::String getCurrentPresetName() const;
    /** Replaces the current preset name; false (and nothing changes) when there is none. */
    bool setCurrentPresetName (const juce::String& name);

    int getNumSnapshots() const;
    int getNumPresetNames() const;
    /** The current positions, 0 to the number of entries (the end). */
    int getCurrentSnapshotIndex() const;
    int getCurrentPresetNameIndex() const;
    /** A deep copy of snapshot `index`, or an invalid tree outside the list. */
    juce::ValueTree getSnapshot (int index) const;
    /** Preset name `index`, or empty text outside the list. */
    juce::String getPresetName (int index) const;

    /** Follows the undo manager (message thread): when `source` is a juce::UndoManager with
        nothing to redo, drops every entry after the current positions. Any other source is
        ignored. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    mutable std::mutex mutex;
    std::deque<juce::ValueTree> snapshots;
    std::deque<juce::String> presetNames;
    size_t currentSnapshot = 0;
    size_t currentPresetName = 0;

    JUCE_DECLARE_NON_COPYABLE (UndoHistoryVT)
};
