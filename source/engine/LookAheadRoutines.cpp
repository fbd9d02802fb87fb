#include "CompressorEngine.h"

// Placeholder until the look-ahead routines land.
void CompressorEngine::processLeftRightLookAhead (juce::AudioBuffer<float>&) {}
void CompressorEngine::processLeftRightLookAheadAudition (juce::AudioBuffer<float>&) {}
void CompressorEngine::processMidSideLookAhead (juce::AudioBuffer<float>&) {}
void CompressorEngine::processMidSideLookAheadAudition (juce::AudioBuffer<float>&) {}
void CompressorEngine::computeLinkedGainLeftRightLookAhead (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::computeLinkedGainLeftRightLookAheadFeedback (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::computeLinkedGainMidSideLookAhead (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::computeLinkedGainMidSideLookAheadFeedback (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::rampLookAheadGain (const int&) noexcept {}
