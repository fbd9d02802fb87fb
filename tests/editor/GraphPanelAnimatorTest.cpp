#include "gui/GuiTestSupport.h"

#include "EditorStandIn.h"
#include "editor/GraphPanelAnimator.h"

#include <array>
#include <thread>

namespace
{
    using EditorTest::EditorStandIn;

    // The grid's fade after each of frames 1 to 6 of a closing. Frame 7 takes it to 0 and hides
    // the panel.
    constexpr std::array<float, 6> closingAlphas { 0.5137f, 0.2821f, 0.1598f, 0.0896f, 0.0466f, 0.0188f };
    // The grid's fade after frames 25 to 30 of an opening, which are blanks 34 to 39 because 9
    // idle blanks come first. Frame 31 ends the fade at 1.
    constexpr std::array<float, 6> openingAlphas { 0.087f, 0.203f, 0.345f, 0.504f, 0.672f, 0.839f };

    /** The editor stand-in and its animator at GUI scale s, open, with the state listener's
        first call (the current value, swallowed) already made. */
    struct Rig
    {
        explicit Rig (float s = 1.0f) : guiScale (s), editor (s)
        {
            animator.rescaleWidths (s); // as the editor's first resized does
            // Without this call the first request of a test would be the swallowed one, and no
            // transition would start.
            animator.setGraphShown (true, true);
        }

        // Calls advanceFrame directly in place of the display's callback, so the count is exact
        // and no display is needed.
        void advance (int blanks)
        {
            for (int i = 0; i < blanks; ++i)
                animator.advanceFrame();
        }

        /** Starts a closing and runs it to its end. */
        void close()
        {
            animator.setGraphShown (false, true);
            // 6 fading frames, 1 that hides the panel, 3 without a layout, 20 that narrow the
            // layout and 1 that sets the final size make 31.
            advance (31);
        }

        // Members are initialised in this order: the scale must be in force before the editor is
        // built, and the animator needs an editor that already exists and outlives it.
        GuiTest::ScopedGuiScale guiScale;
        EditorStandIn editor;
        GraphPanelAnimator animator { editor };
    };

    // Checks the exact opposite of expectTransitionUnderWay, so a change to what a transition
    // locks has to be made in both.
    void expectIdle (Rig& rig)
    {
        EXPECT_FALSE (rig.animator.isTransitionRunning());
        EXPECT_FALSE (rig.editor.animating);
        EXPECT_TRUE (rig.editor.corner.isVisible());
        EXPECT_TRUE (rig.editor.showGraphButton.isEnabled());
    }

    void expectTransitionUnderWay (Rig& rig)
    {
        EXPECT_TRUE (rig.animator.isTransitionRunning());
        EXPECT_TRUE (rig.editor.animating);
        EXPECT_FALSE (rig.editor.corner.isVisible());
        EXPECT_FALSE (rig.editor.showGraphButton.isEnabled());
    }

    /** The panel's components (zoom selector, level history, curve view, the three handles) and the
        fade the grid shows. */
    void expectPanel (Rig& rig, bool visible, float alpha)
    {
        auto& handles = rig.editor.graph.handles;

        for (auto* c : std::initializer_list<juce::Component*> { &rig.editor.zoomSelector, &rig.editor.levelHistory,
                                                                 &rig.editor.graph.view })
        {
            EXPECT_EQ (c->isVisible(), visible);
            // A juce::Component keeps its alpha in 8 bits, so the value read back can be off by
            // half a step of 1/255. The grid's fade is a float and gets the tighter comparison
            // below.
            EXPECT_NEAR (c->getAlpha(), alpha, 0.5f / 255.0f);
        }

        for (auto* handle : std::initializer_list<QorHandle*> { &handles.ratioLines, &handles.kneeHandle, &handles.thresholdHandle })
        {
            EXPECT_EQ (handle->isVisible(), visible);
            // graphHidden is the inverse of the visible flag; a handle with both set or both clear
            // fails here.
            EXPECT_EQ (handle->graphHidden, ! visible);
        }

        EXPECT_EQ (handles.handlesShown, visible);
        EXPECT_EQ (rig.editor.graph.grid.shown, visible);
        EXPECT_EQ (rig.editor.graph.numbers.shown, visible);
        EXPECT_FLOAT_EQ (rig.editor.graph.grid.fade.load(), alpha);
    }
}

TEST (GraphPanelAnimator, IgnoresTheFirstAnimatedRequestAfterConstruction)
{
    // Built without a Rig, whose constructor would already have used up the swallowed first call.
    GuiTest::ScopedGuiScale guiScale { 1.0f };
    EditorStandIn editor;
    GraphPanelAnimator animator { editor };

    animator.setGraphShown (false, true);

    EXPECT_FALSE (animator.isTransitionRunning());
    EXPECT_FALSE (editor.animating);
    EXPECT_TRUE (editor.corner.isVisible());
    EXPECT_TRUE (animator.shown.load());
    EXPECT_FALSE (animator.hasVerticalBlank());

    // The same request again. It differs from the shown state and is no longer the first, so it
    // starts the closing and attaches the vertical blank.
    animator.setGraphShown (false, true);
    EXPECT_TRUE (animator.isTransitionRunning());
    EXPECT_TRUE (animator.hasVerticalBlank());
}

TEST (GraphPanelAnimator, ClosingFadesHidesAndNarrowsTheLayoutThenTheWindowOnFrame31)
{
    // At 1.25 the open size is 1182.5 by 557.5. The window holds whole pixels, 1182 by 557, while
    // the layouts keep the fraction, hence the casts to int for window bounds only.
    for (float s : { 1.0f, 1.25f })
    {
        SCOPED_TRACE (s);
        Rig rig (s);
        auto& editor = rig.editor;
        auto& animator = rig.animator;

        animator.setGraphShown (false, true);
        expectTransitionUnderWay (rig);
        EXPECT_EQ (animator.closing, 1);
        EXPECT_FALSE (editor.graph.handle().dotVisible.load());
        EXPECT_EQ (editor.logo.placementMode, 0);
        // The logo is placed once, as the closing starts; the opening places it at its end
        // instead.
        EXPECT_EQ (editor.logoPositions, std::vector<int> { 0 });

        for (size_t i = 0; i < closingAlphas.size(); ++i)
        {
            rig.advance (1);
            EXPECT_NEAR (editor.graph.grid.fade.load(), closingAlphas[i], 0.0006f) << "frame " << i + 1;
            // 0.003 covers the 8-bit rounding of about 0.002 plus the 0.0006 allowed for the fade
            // itself.
            EXPECT_NEAR (editor.zoomSelector.getAlpha(), closingAlphas[i], 0.003f);
            EXPECT_TRUE (editor.zoomSelector.isVisible());
        }

        rig.advance (1); // frame 7
        expectPanel (rig, false, 0.0f);
        EXPECT_EQ (animator.fadeExponent, 0.0f);

        rig.advance (3); // frames 8 to 10
        EXPECT_TRUE (editor.layouts.empty());
        // The ratio still has its value from before the closing. The tolerance of 1e-9 tells the
        // double quotient, 2.12107623, from the float quotient an opening sets, 2.12107635.
        EXPECT_NEAR (editor.constrainer.getFixedAspectRatio(), 946.0 / 446.0, 1e-9);

        rig.advance (19); // frames 11 to 29
        // One layout for each frame from 11 on, so index 0 belongs to frame 11.
        ASSERT_EQ (editor.layouts.size(), 19u);
        // The first step takes 77.5, a quarter of the 310 between 946 and 636, and the second
        // takes 58.183: steps get smaller as the width nears its goal. At 1.25 the first layout is
        // 868.5 * 1.25 = 1085.625 wide.
        EXPECT_NEAR (editor.layouts[0].first, (946.0f - 77.5f) * s, 1e-3f);
        EXPECT_NEAR (editor.layouts[1].first, (946.0f - 77.5f - 58.183f) * s, 1e-2f);
        EXPECT_FLOAT_EQ (editor.layouts[0].second, 446.0f * s);
        // A ratio of 0 means none is enforced. The width shrinks here while the height stays,
        // which a fixed ratio would not allow.
        EXPECT_EQ (editor.constrainer.getFixedAspectRatio(), 0.0);

        rig.advance (1); // frame 30
        EXPECT_NEAR (editor.layouts.back().first, (946.0f - 309.928f) * s, 0.01f);
        // The panel gives up the same amount as the editor, so 10.072 of its 320 units are left.
        // The missing 0.072 is made up by frame 31, which sets the end values exactly.
        EXPECT_NEAR (animator.panelWidth.load(), (320.0f - 309.928f) * s, 0.01f);
        // Only the layout narrowed so far: the window keeps its open size.
        EXPECT_EQ (editor.window.getBounds(), juce::Rectangle<int> (10, 20, (int) (946.0f * s), (int) (446.0f * s)));
        EXPECT_TRUE (animator.isTransitionRunning());

        rig.advance (1); // frame 31
        EXPECT_EQ (editor.window.getBounds(), juce::Rectangle<int> (10, 20, (int) (636.0f * s), (int) (446.0f * s)));
        EXPECT_EQ (editor.layouts.back(), std::make_pair (636.0f * s, 446.0f * s));
        EXPECT_EQ (animator.panelWidth.load(), 10.0f * s);
        // editorWidth and panelWidth carry the GUI scale, the two base widths do not: at 1.25 they
        // are 795 and 12.5 against 636 and 10.
        EXPECT_EQ (animator.editorWidth, 636.0f * s);
        EXPECT_EQ (animator.panelBaseWidth, 10.0f);
        EXPECT_EQ (animator.editorBaseWidth, 636.0f);
        EXPECT_FALSE (animator.shown.load());
        // The division is done in float and then widened to double. Dividing in double would give
        // slightly different digits and fail this exact comparison.
        EXPECT_EQ (editor.constrainer.getFixedAspectRatio(), (double) (636.0f * s / (446.0f * s)));
        EXPECT_NEAR (editor.constrainer.getFixedAspectRatio(), 1.4260089, 1e-7);
        expectIdle (rig);
        EXPECT_FALSE (editor.metersOff.load());
        EXPECT_TRUE (editor.zoomReadout.isVisible());

        // The attachment goes once its callback has returned; further blanks change nothing.
        EXPECT_TRUE (GuiTest::pumpMessageLoop());
        EXPECT_FALSE (animator.hasVerticalBlank());
        const auto layouts = editor.layouts.size();
        rig.advance (5);
        EXPECT_EQ (editor.layouts.size(), layouts);
    }
}

TEST (GraphPanelAnimator, OpeningWidensTheWindowWaitsGrowsShowsAndFadesInOverForty)
{
    for (float s : { 1.0f, 1.25f })
    {
        SCOPED_TRACE (s);
        Rig rig (s);
        auto& editor = rig.editor;
        auto& animator = rig.animator;
        rig.close();
        editor.layouts.clear();
        // Set by hand, so that finding it cleared at the end shows the opening did it.
        editor.metersOff = true;

        // The zoom floor moved while the panel was closed.
        int notifications = 0;
        editor.zoomSwitch.onValueChange = [&notifications]
        { ++notifications; };
        editor.graph.zoom = -48.0f;
        // Cleared so that the flag seen at frame 21 can only come from the opening.
        editor.graph.view.dirty = false;

        animator.setGraphShown (true, true);
        expectTransitionUnderWay (rig);
        EXPECT_EQ (animator.closing, 0);
        EXPECT_TRUE (editor.graph.handle().dotVisible.load());

        rig.advance (1); // the first idle blank: the window is wide at once
        EXPECT_EQ (editor.window.getBounds(), juce::Rectangle<int> (10, 20, (int) (946.0f * s), (int) (446.0f * s)));
        EXPECT_EQ (editor.constrainer.getFixedAspectRatio(), 2.1210763454437256);

        // The window is already wide, but the content waits: nothing is laid out until blank 10,
        // which is frame 1.
        rig.advance (8); // idle blanks 2 to 9
        EXPECT_TRUE (editor.layouts.empty());

        rig.advance (20); // frames 1 to 20
        ASSERT_EQ (editor.layouts.size(), 20u);
        EXPECT_NEAR (editor.layouts[0].first, (636.0f + 77.5f) * s, 1e-3f);
        EXPECT_NEAR (editor.layouts.back().first, (636.0f + 309.928f) * s, 0.01f);
        expectPanel (rig, false, 0.0f);

        rig.advance (1); // frame 21
        EXPECT_EQ (animator.panelWidth.load(), 320.0f * s);
        EXPECT_EQ (animator.editorWidth, 946.0f * s);
        EXPECT_EQ (editor.layouts.back(), std::make_pair (946.0f * s, 446.0f * s));
        // The zoom set while the panel was closed reaches the switch in the frame that shows the
        // panel.
        EXPECT_EQ (editor.zoomSwitch.getValue(), -48.0);
        // Visible but still at alpha 0, so the panel does not flash up before its fade begins.
        expectPanel (rig, true, 0.0f);
        EXPECT_TRUE (editor.graph.view.dirty.load());

        rig.advance (3); // frames 22 to 24
        for (size_t i = 0; i < openingAlphas.size(); ++i)
        {
            rig.advance (1);
            EXPECT_NEAR (editor.graph.grid.fade.load(), openingAlphas[i], 0.001f) << "frame " << i + 25;
        }

        // 9 idle blanks and 30 frames have passed; only the next blank, frame 31, ends the
        // opening.
        EXPECT_TRUE (animator.isTransitionRunning()); // 39 blanks
        rig.advance (1);
        expectIdle (rig);
        expectPanel (rig, true, 1.0f);
        EXPECT_TRUE (animator.shown.load());
        EXPECT_EQ (editor.logo.placementMode, 1);
        EXPECT_EQ (editor.logoPositions.back(), 1);
        EXPECT_FALSE (editor.zoomReadout.isVisible());
        EXPECT_FALSE (editor.metersOff.load());
        EXPECT_EQ (editor.window.getWidth(), (int) (946.0f * s));
        EXPECT_EQ (notifications, 0);
        EXPECT_TRUE (GuiTest::pumpMessageLoop());
        // Checked again after the message loop has run, because an asynchronous notification would
        // arrive only then.
        EXPECT_EQ (notifications, 0);
    }
}

TEST (GraphPanelAnimator, LeavesTheMetersOffWhileThePluginIsOff)
{
    Rig rig;
    rig.editor.onOffButton.setToggleState (false, juce::dontSendNotification);
    rig.close();

    // The end of a closing clears metersOff only when the on/off button is on, so here the flag
    // outlasts the transition.
    EXPECT_TRUE (rig.editor.metersOff.load());
}

TEST (GraphPanelAnimator, ClosingWithTheZoomSelectorHiddenStillNarrows)
{
    Rig rig;
    // With the selector already hidden, the step that hides the panel is skipped, so the handles
    // and the level history stay as they were. The narrowing must not depend on that step.
    rig.editor.zoomSelector.setVisible (false);
    rig.close();

    EXPECT_TRUE (rig.editor.graph.handles.handlesShown);
    EXPECT_TRUE (rig.editor.levelHistory.isVisible());
    // One layout for each of frames 11 to 31.
    EXPECT_EQ (rig.editor.layouts.size(), 21u);
    EXPECT_EQ (rig.editor.window.getWidth(), 636);
}

TEST (GraphPanelAnimator, RequestsDuringATransitionAreDroppedAndTheLastOneIsReachedAfterIt)
{
    struct Case
    {
        const char* name;
        std::vector<bool> requestsDuringClosing;
        bool opensAfterwards;
    };

    // Only the last request made during the closing matters once it ends. In the second case the
    // final request matches the state reached, so nothing more happens.
    const std::vector<Case> cases {
        { "open asked", { true }, true },
        { "open, then closed again", { true, false }, false },
        { "closed asked again", { false }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.animator.setGraphShown (false, true);
        rig.advance (5);

        for (bool request : c.requestsDuringClosing)
            rig.animator.setGraphShown (request, true);

        EXPECT_EQ (rig.animator.frame, 5); // still the same closing
        EXPECT_EQ (rig.animator.closing, 1);

        // 5 + 26 = 31, the end of the closing.
        rig.advance (26);
        EXPECT_FALSE (rig.animator.shown.load());
        EXPECT_EQ (rig.editor.window.getWidth(), 636);

        if (c.opensAfterwards)
        {
            // The opening begins within the same blank that ended the closing, without a further
            // request, so all 40 of its blanks are still to come.
            expectTransitionUnderWay (rig);
            EXPECT_EQ (rig.animator.closing, 0);
            rig.advance (40);
            EXPECT_TRUE (rig.animator.shown.load());
            EXPECT_EQ (rig.editor.window.getWidth(), 946);
        }

        expectIdle (rig);
    }
}

TEST (GraphPanelAnimator, ARequestForTheStateAlreadyReachedLeavesTheEditorAlone)
{
    Rig rig;
    rig.animator.setGraphShown (true, true);

    expectIdle (rig);
    EXPECT_FALSE (rig.animator.hasVerticalBlank());
    // Blanks that arrive with no transition running must not lay anything out.
    rig.advance (3);
    EXPECT_TRUE (rig.editor.layouts.empty());

    rig.close();
    rig.animator.setGraphShown (false, true);
    expectIdle (rig);
}

TEST (GraphPanelAnimator, WithoutAnimationTakesTheStateAFinishedTransitionLeaves)
{
    Rig rig (2.0f);
    // No blank is advanced after this call: the end values are in place as soon as it returns.
    rig.animator.setGraphShown (false, false);

    EXPECT_FALSE (rig.animator.shown.load());
    EXPECT_EQ (rig.animator.closing, 1);
    EXPECT_EQ (rig.animator.panelWidth.load(), 20.0f);
    EXPECT_EQ (rig.animator.editorWidth, 1272.0f);
    EXPECT_EQ (rig.animator.fadeExponent, 0.0f);
    expectIdle (rig);

    // An opening from there fades in from nothing and ends at the open widths.
    rig.animator.setGraphShown (true, true);
    // 9 idle blanks and 25 frames, so this is the first blank with a visible alpha.
    rig.advance (34);
    EXPECT_NEAR (rig.editor.graph.grid.fade.load(), openingAlphas[0], 0.001f);
    rig.advance (6);
    EXPECT_EQ (rig.animator.panelWidth.load(), 640.0f);
    EXPECT_EQ (rig.editor.window.getWidth(), 1892);
}

TEST (GraphPanelAnimator, ARequestFromAnotherThreadStartsOnTheMessageThread)
{
    Rig rig;
    std::thread host ([&rig]
                      { rig.animator.setGraphShown (false, true); });
    // The thread is finished before any check, so the checks cannot race with it. The request is
    // then still waiting for the message loop.
    host.join();

    EXPECT_FALSE (rig.animator.isTransitionRunning());
    EXPECT_TRUE (GuiTest::pumpMessageLoop());
    expectTransitionUnderWay (rig);
}

TEST (GraphPanelAnimator, TheDisplaysVerticalBlankRunsAClosingToItsEndUnderDisplay)
{
    QORWREN_SKIP_WITHOUT_DISPLAY();
    Rig rig;
    // The window needs to be on the desktop to receive vertical blanks; advance is not used in
    // this test.
    rig.editor.window.addToDesktop (0);
    rig.editor.window.setVisible (true);

    rig.animator.setGraphShown (false, true);
    // The attachment goes away only after the final frame, so its absence marks the end of the
    // closing.
    EXPECT_TRUE (GuiTest::pumpMessageLoopUntil ([&rig]
                                                { return ! rig.animator.hasVerticalBlank(); }));

    EXPECT_FALSE (rig.animator.shown.load());
    EXPECT_EQ (rig.editor.window.getWidth(), 636);
    rig.editor.window.removeFromDesktop();
}
