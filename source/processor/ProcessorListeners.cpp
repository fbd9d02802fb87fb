#include "PluginProcessor.h"

// Placeholder until the listener functions land.
void QorWrenAudioProcessor::createParameterListeners() {}
void QorWrenAudioProcessor::createStateListeners() {}
void QorWrenAudioProcessor::reapplyChannelSettings() {}
