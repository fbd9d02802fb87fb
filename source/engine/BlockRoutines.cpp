#include "CompressorEngine.h"

// Placeholder until the plain-mode routines land.
void CompressorEngine::processLeftRight (juce::AudioBuffer<float>&) {}
void CompressorEngine::processLeftRightAudition (juce::AudioBuffer<float>&) {}
void CompressorEngine::processMidSide (juce::AudioBuffer<float>&) {}
void CompressorEngine::processMidSideAudition (juce::AudioBuffer<float>&) {}
void CompressorEngine::computeLinkedGainNone (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::computeLinkedGainLeftRight (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::computeLinkedGainLeftRightFeedback (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::computeLinkedGainMidSide (juce::AudioBuffer<float>&, int) {}
void CompressorEngine::computeLinkedGainMidSideFeedback (juce::AudioBuffer<float>&, int) {}
float CompressorEngine::detectLeftRight (juce::AudioBuffer<float>&, int, int) { return 0.0f; }
float CompressorEngine::detectLeftRightFeedback (juce::AudioBuffer<float>&, int, int) { return 0.0f; }
float CompressorEngine::readInputSample (juce::AudioBuffer<float>&, int, int) { return 0.0f; }
float CompressorEngine::detectMidSide (juce::AudioBuffer<float>&, int, int) { return 0.0f; }
float CompressorEngine::detectMidSideFeedback (juce::AudioBuffer<float>&, int, int) { return 0.0f; }
float CompressorEngine::detectNone (juce::AudioBuffer<float>&, int, int) { return 0.0f; }
