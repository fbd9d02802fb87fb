#include "PluginProcessor.h"

// Placeholder until host state lands.
void QorWrenAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void QorWrenAudioProcessor::setStateInformation (const void*, int) {}
void QorWrenAudioProcessor::loadDefaultPreset() {}
