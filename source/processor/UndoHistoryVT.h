#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <deque>

/** History of preset snapshots: state snapshots and preset file paths in two parallel lists
    with a current position each. */
class UndoHistoryVT : public juce::ChangeListener
{
public:
    UndoHistoryVT() = default;
    ~UndoHistoryVT() override;

    /** Appends a snapshot (a deep copy of state A) and makes it current. */
    void pushState (juce::ValueTree snapshot);
    /** Appends a preset file path and makes it current. */
    void pushPresetName (juce::String name);

    /** Follows the undo manager: drops entries that can no longer be redone. Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    std::deque<juce::ValueTree> snapshots;
    std::deque<juce::String> presetNames;
    size_t currentSnapshot = 0;
    size_t currentPresetName = 0;
};
