/*
 * Keeps two deques, snapshots and preset names, each with its own index, under one mutex that
 * every operation takes for its whole run. A push cuts the tail behind the index, appends and
 * moves the index to the new entry; steps move only the indices, so entries stay available for a
 * later step forward. Pairing the lists is left to the callers, since nothing here compares their
 * lengths.
 */
#include "UndoHistoryVT.h"

namespace
{
    template <typename Entries>
    void dropAfter (Entries& entries, size_t position)
    {
        // Adding to the position instead of subtracting from the size keeps an empty list from
        // wrapping the unsigned size. With three entries and position 0, the last two go; the
        // entry at the position itself stays.
        if (position + 1 < entries.size())
            entries.erase (entries.begin() + (std::ptrdiff_t) (position + 1), entries.end());
    }

    template <typename Entries>
    void stepBackIn (const Entries&, size_t& position)
    {
        if (position > 0)
            --position;
    }

    template <typename Entries>
    void stepForwardIn (const Entries& entries, size_t& position)
    {
        if (position + 1 < entries.size())
            ++position;
    }
}

UndoHistoryVT::~UndoHistoryVT()
{
    const std::lock_guard<std::mutex> lock (mutex);
    snapshots.clear();
    presetNames.clear();
}

void UndoHistoryVT::pushState (juce::ValueTree snapshot)
{
    const std::lock_guard<std::mutex> lock (mutex);
    dropAfter (snapshots, currentSnapshot);
    // A ValueTree is a handle to shared data, so the move copies no properties: a handle the
    // caller kept would still change this entry.
    snapshots.push_back (std::move (snapshot));
    currentSnapshot = snapshots.size() - 1;
}

void UndoHistoryVT::pushPresetName (juce::String name)
{
    const std::lock_guard<std::mutex> lock (mutex);
    dropAfter (presetNames, currentPresetName);
    presetNames.push_back (std::move (name));
    currentPresetName = presetNames.size() - 1;
}

void UndoHistoryVT::stepBack()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Each index stops at its own list's end, so lists of unequal length would fall out of step
    // here.
    stepBackIn (snapshots, currentSnapshot);
    stepBackIn (presetNames, currentPresetName);
}

void UndoHistoryVT::stepForward()
{
    const std::lock_guard<std::mutex> lock (mutex);
    stepForwardIn (snapshots, currentSnapshot);
    stepForwardIn (presetNames, currentPresetName);
}

bool UndoHistoryVT::hasCurrentSnapshot() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return currentSnapshot < snapshots.size();
}

juce::ValueTree UndoHistoryVT::getCurrentSnapshot() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The copy is made under the lock; returning the element itself would let the caller edit the
    // history through the shared data.
    return currentSnapshot < snapshots.size() ? snapshots[currentSnapshot].createCopy() : juce::ValueTree();
}

juce::String UndoHistoryVT::getCurrentPresetName() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return currentPresetName < presetNames.size() ? presetNames[currentPresetName] : juce::String();
}

bool UndoHistoryVT::setCurrentPresetName (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (currentPresetName >= presetNames.size())
        return false;
    presetNames[currentPresetName] = name;
    return true;
}

int UndoHistoryVT::getNumSnapshots() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) snapshots.size();
}

int UndoHistoryVT::getNumPresetNames() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) presetNames.size();
}

int UndoHistoryVT::getCurrentSnapshotIndex() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // 0 means either the first entry or an empty list; hasCurrentSnapshot() tells them apart.
    return (int) currentSnapshot;
}

int UndoHistoryVT::getCurrentPresetNameIndex() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) currentPresetName;
}

juce::ValueTree UndoHistoryVT::getSnapshot (int index) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The range check comes before the cast, which would turn -1 into a huge index.
    return juce::isPositiveAndBelow (index, (int) snapshots.size()) ? snapshots[(size_t) index].createCopy()
                                                                    : juce::ValueTree();
}

juce::String UndoHistoryVT::getPresetName (int index) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return juce::isPositiveAndBelow (index, (int) presetNames.size()) ? presetNames[(size_t) index] : juce::String();
}

void UndoHistoryVT::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* undoManager = dynamic_cast<juce::UndoManager*> (source);

    // With a step to redo, the entries after the current positions belong to that step.
    if (undoManager == nullptr || undoManager->canRedo())
        return;

    const std::lock_guard<std::mutex> lock (mutex);
    dropAfter (snapshots, currentSnapshot);
    dropAfter (presetNames, currentPresetName);
}
