/*
 * Declares an editor window that is also the processor's hook target: a layout request through
 * layOutControls takes the same path as a change of size, while the hooks for adding, attaching
 * and labelling controls and for the auto-release timer do nothing.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/EditorHooks.h"

class QorWrenAudioProcessor;

/** The plug-in's editor window. Message thread only. */
class QorWrenAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public ProcessorEditorHooks
{
public:
    explicit QorWrenAudioProcessorEditor (QorWrenAudioProcessor& processor);
    ~QorWrenAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void addControls() override {}
    void attachControls() override {}
    void installValueTexts() override {}
    void layOutControls() override { resized(); }
    void startAutoReleaseTimer (int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorWrenAudioProcessorEditor)
};
