#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

#include "editor/EditorInterface.h"

/** Opens and closes the editor's graph panel (curve, zoom selector, level history) frame by frame
    on the display's vertical blank.

    Closing fades the panel out over six frames, hides it, waits three and then narrows the layout
    over twenty frames; only the last of its 31 frames narrows the window from 946 to 636 design
    units. Opening widens the window at once, waits nine idle frames, grows the layout over twenty
    frames, shows the panel and fades it in; it takes 40 frames. For the whole transition the
    show-graph button is disabled, the resize corner hidden and the editor's own layout suspended.

    A request that comes while a transition runs is remembered, and the finished transition turns
    toward it; a request for the state already reached changes nothing. Widths are pixels at the
    GUI scale s unless called base widths (design units). Message thread; a request from another
    thread is passed on to it.
*/
class GraphPanelAnimator
{
public:
    /** editor must outlive the animator. Starts open and not animating. */
    explicit GraphPanelAnimator (EditorInterface& editor);
    /** Detaches the vertical blank. Message thread. */
    ~GraphPanelAnimator();

    /** Without animate, puts the fields into the state a finished transition to shouldShow leaves
        (the editor shows or hides the panel's components itself). With animate, starts the transition
        to shouldShow; the first animated request after construction is ignored (it is the state
        listener's call with the current value). Message thread; any other thread's call is posted
        there. */
    void setGraphShown (bool shouldShow, bool animate);

    /** One step of the running transition: the vertical blank calls it, tests call it in their
        own time. Does nothing while no transition runs. Message thread. */
    void advanceFrame();

    /** Rescales the panel and window widths from their base widths for the GUI scale s: the
        editor's resized calls it while no transition runs. Message thread. */
    void rescaleWidths (float s);

    /** A transition is under way. */
    bool isTransitionRunning() const noexcept { return running; }

    /** The vertical-blank attachment exists (it goes soon after a transition ends). */
    bool hasVerticalBlank() const noexcept { return verticalBlank != nullptr; }

    //==============================================================================
    static constexpr int openGrowthEnd = 21; // opening grows on frames 1 to 20
    static constexpr int closeFadeEnd = 7; // closing fades on frames 1 to 6, hides on 7
    static constexpr int pause = 3;
    static constexpr int endFrame = 31;
    static constexpr int openIdleFrames = 10; // the blank on which an opening's frame 1 comes
    static constexpr float widthBase = 1.332f, widthDivisor = 4.0f;
    static constexpr float totalWidthChange = 310.0f;
    static constexpr float widthCap = 1236.358f;
    static constexpr float fadeBase = 1.243f, fadeDivisor = 4.0f;
    static constexpr float fadeCutoff = 14.753f;
    static constexpr float designHeight = 446.0f;
    static constexpr float openPanelWidth = 320.0f, openEditorWidth = 946.0f;

    //==============================================================================
    /** The panel's state after the last finished transition (or as set without animation). */
    std::atomic<bool> shown { true };
    /** Frames of the current transition proper; exponents of the next width and fade steps;
        blanks counted before an opening starts to grow. */
    int frame = 0;
    int widthStep = 0;
    int fadeStep = 0;
    int idleFrames = 0;
    /** The panel's alpha is (10^e - 1) / 9. */
    float fadeExponent = 1.0f;
    /** 1 for a closing and the state it leaves, 0 for an opening. The resize corner reads it. */
    int closing = 0;
    /** GUI scale taken at the start of each transition. */
    float scale = 1.0f;
    /** Width of the graph section handed to the layout: 320 s open, 10 s closed. The layout
        reads it while the animation writes it. */
    std::atomic<float> panelWidth { openPanelWidth };
    float panelBaseWidth = openPanelWidth;
    /** Current window width in pixels, and in design units (946 open, 636 closed). */
    float editorWidth = openEditorWidth;
    float editorBaseWidth = openEditorWidth;
    /** The next animated request is ignored. */
    bool swallowNext = true;
    /** The state last asked for; a finished transition turns toward it when it differs. */
    bool requestedShown = true;

private:
    void startTransition (bool opening);
    void finishTransition();
    void advanceClosing();
    void advanceOpening();

    void fadeStepOf (bool fadingIn);
    float nextWidthStepPixels();
    void applyAlpha (float alpha);
    void hidePanel();
    void showPanel();
    void setAspectRatio (double ratio);
    void layOut();

    void attachVerticalBlank();
    void detachVerticalBlank();

    EditorInterface& editor;
    bool running = false;
    std::unique_ptr<juce::VBlankAttachment> verticalBlank;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GraphPanelAnimator)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphPanelAnimator)
};
