#include "UndoHistoryVT.h"

UndoHistoryVT::~UndoHistoryVT()
{
    snapshots.clear();
    presetNames.clear();
}

void UndoHistoryVT::pushState (juce::ValueTree snapshot)
{
    snapshots.push_back (std::move (snapshot));
    currentSnapshot = snapshots.size() - 1;
}

void UndoHistoryVT::pushPresetName (juce::String name)
{
    presetNames.push_back (std::move (name));
    currentPresetName = presetNames.size() - 1;
}

void UndoHistoryVT::changeListenerCallback (juce::ChangeBroadcaster*) {}
