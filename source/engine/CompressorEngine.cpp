/*
 * Starts the engine on the left/right routines with no gain linking, then lets prepare record the
 * stream's rate and channel counts and derive from the rate the delay length that lookAheadLatency
 * reports.
 */
#include "CompressorEngine.h"

// Placeholder until the block driver lands.
CompressorEngine::CompressorEngine()
    : modeBlockRoutine (&CompressorEngine::processLeftRight),
      linkedGainRoutine (&CompressorEngine::computeLinkedGainNone),
      channelDetectRoutine (&CompressorEngine::detectLeftRight)
{
}

void CompressorEngine::prepare (double rate, int processed, int outputs)
{
    sampleRate = rate;
    processedChannels = processed;
    outputChannels = outputs;
    // Works out to a fifth of the rate, rounded to the nearest whole sample: 48000 gives 9600 and
    // 44100 gives 8820. It is stored atomically because lookAheadLatency may load it from any
    // thread.
    delayLength.store ((int) std::lround (rate * 2.0 * 100.0 / 1000.0));
}

void CompressorEngine::processBlock (juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&) noexcept {}
void CompressorEngine::processBypassed (juce::AudioBuffer<float>&) noexcept {}
void CompressorEngine::reset() noexcept {}
void CompressorEngine::updateProcessingMode() noexcept {}
void CompressorEngine::setInputSliderMode (const bool&) noexcept {}
void CompressorEngine::updateInputGainSettings() noexcept {}
void CompressorEngine::startParameterRamps (const float&) noexcept {}
void CompressorEngine::advanceParameterRamps() noexcept {}
void CompressorEngine::selectModeRoutines() noexcept {}
