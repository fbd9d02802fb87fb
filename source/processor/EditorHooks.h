#pragma once

/** What the processor asks of its open editor. The editor implements it; the processor reaches
    it only on the message thread, through the framework's active-editor pointer (requests from
    other threads are carried there by the processor's editor bridge). The editor's own state
    listener is not asked for here: the editor registers it with the processor
    (setEditorStateListener), so a restore on any thread can leave it out. */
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
};
