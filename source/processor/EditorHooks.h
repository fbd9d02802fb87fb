#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** What the processor asks of its open editor. The editor implements it; the processor reaches
    it only on the message thread, through the framework's active-editor pointer. */
class ProcessorEditorHooks
{
public:
    virtual ~ProcessorEditorHooks() = default;

    /** Rebuilds the controls for a changed bus layout, in this order. Message thread. */
    virtual void addControls() = 0;
    virtual void attachControls() = 0;
    virtual void installValueTexts() = 0;
    virtual void layOutControls() = 0;

    /** Starts the editor's one-shot timer of the automatic-release display (10 ms). Message thread. */
    virtual void startAutoReleaseTimer (int milliseconds) = 0;

    /** The editor's own listener on state A, or null. A host restore on the message thread
        leaves it out of the changes of the window settings, the preset bookkeeping and the
        parameter values (it still hears the five audio-relevant properties). A restore on
        another thread cannot reach the editor safely, so there it hears every change, on that
        thread: the listener must not touch components from it, but hand what it does to the
        message thread. Message thread. */
    virtual juce::ValueTree::Listener* getStateListener() = 0;
};
