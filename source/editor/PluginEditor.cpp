/*
 * Opens the editor at a fixed size and paints a plain background with the plug-in's name centred
 * on it; without child components, resized has nothing to place.
 */
#include "PluginEditor.h"

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

QorWrenAudioProcessorEditor::QorWrenAudioProcessorEditor (QorWrenAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setSize (946, 446);
}

QorWrenAudioProcessorEditor::~QorWrenAudioProcessorEditor() = default;

void QorWrenAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (darkColour);
    g.setColour (lightColour);
    g.setFont (futuraMediumFont().withHeight (24.0f));
    g.drawText ("qorWren", getLocalBounds(), juce::Justification::centred);
}

void QorWrenAudioProcessorEditor::resized() {}
