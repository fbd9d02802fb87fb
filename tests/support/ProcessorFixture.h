#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "processor/PluginProcessor.h"
#include "support/EngineTestAccess.h"

/** A processor with a chosen layout, prepared at a chosen rate and block size, and the ways the
    tests change it: parameters by identifier in their own units (through the host path, so the
    listeners run), state properties on state A, and blocks of audio.

    The test main points HOME at a fresh folder once; a test that needs a folder of its own
    makes one before it builds the fixture. */
struct ProcessorFixture
{
    enum class SideChain
    {
        disabled,
        mono,
        stereo
    };

    struct Setup
    {
        int mainChannels = 2;
        SideChain sideChain = SideChain::disabled;
        double sampleRate = 48000.0;
        int blockSize = 512;
    };

    ProcessorFixture() : ProcessorFixture (Setup {}) {}

    explicit ProcessorFixture (const Setup& s)
        : setup (s), processor (std::make_unique<QorWrenAudioProcessor>())
    {
        applyLayout();
        processor->prepareToPlay (setup.sampleRate, setup.blockSize);
    }

    /** Sets the bus layout of `setup` (main in and out alike, side chain as asked). */
    void applyLayout()
    {
        const auto main = setup.mainChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (main);
        layout.outputBuses.add (main);

        switch (setup.sideChain)
        {
            case SideChain::disabled: layout.inputBuses.add (juce::AudioChannelSet::disabled()); break;
            case SideChain::mono: layout.inputBuses.add (juce::AudioChannelSet::mono()); break;
            case SideChain::stereo: layout.inputBuses.add (juce::AudioChannelSet::stereo()); break;
        }

        processor->setBusesLayout (layout);
    }

    /** The parameter `id` set to `value` in its own units, as a host sets it. */
    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor->valueTreeState.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** A state property of state A, set without undo. */
    void setProperty (const juce::String& id, const juce::var& value)
    {
        processor->valueTreeState.state.setProperty (id, value, nullptr);
    }

    /** The channel count of the buffers the host hands over: every input and output channel. */
    int bufferChannels() const
    {
        return juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    }

    /** A silent buffer of the host's shape. */
    juce::AudioBuffer<float> makeBuffer (int numSamples) const
    {
        juce::AudioBuffer<float> buffer (bufferChannels(), numSamples);
        buffer.clear();
        return buffer;
    }

    /** One block through the processor, as the host's audio callback runs it. */
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    /** The engine's internals, for tests that set up or inspect its state. */
    EngineCore& engine() { return EngineTestAccess::internals (processor->engine); }

    Setup setup;
    std::unique_ptr<QorWrenAudioProcessor> processor;
};
