#include "gui/GuiTestSupport.h"

#include "EditorStandIn.h"
#include "editor/QorCorner.h"
#include "processor/Constants.h"

#include <cmath>
#include <limits>

namespace
{
    using EditorTest::EditorStandIn;

    // An infinite cap never wins a minimum, so the height is left as computed.
    constexpr double noCap = std::numeric_limits<double>::infinity();

    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys ctrlAndLeftButton { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier };

    /** The corner on the editor stand-in, the window at (10, 20), with no height cap. */
    struct CornerRig
    {
        // closing is 0 for an open graph and 1 for a closed one, and picks the base width of 946
        // or 636. The window's size does not follow from it: the default 1200 by 566 is used for
        // both unless a test passes another.
        explicit CornerRig (bool graphOpen = true, juce::Rectangle<int> window = { 10, 20, 1200, 566 })
            : closing (graphOpen ? 0 : 1)
        {
            editor.window.setBounds (window);
            editor.constrainer.setSizeLimits (318, 223, 1892, 892);
            // No fixed ratio, so the proportions seen in the tests are the corner's own work. The
            // size limits still apply.
            editor.constrainer.setFixedAspectRatio (0.0);
            // Replaces the cap taken from the display, so results do not depend on the screen the
            // tests run on.
            corner.heightCap = []
            { return noCap; };
        }

        juce::MouseEvent event (juce::Point<float> offset, juce::ModifierKeys mods)
        {
            GuiTest::MouseEventSpec fields;
            // The press point stays at (5, 5) and the offset is added to it, so an offset is the
            // whole distance since the press, not since the previous drag.
            fields.downPosition = juce::Point<float> { 5.0f, 5.0f };
            fields.position = *fields.downPosition + offset;
            fields.modifiers = mods;
            fields.wasDragged = offset != juce::Point<float>();
            return GuiTest::makeMouseEvent (corner, fields);
        }

        void press (juce::ModifierKeys mods = leftButton) { corner.mouseDown (event ({}, mods)); }
        void drag (float dx, float dy, juce::ModifierKeys mods = leftButton) { corner.mouseDrag (event ({ dx, dy }, mods)); }
        // No modifiers: the button is already up when the release arrives.
        void release (float dx = 0.0f, float dy = 0.0f) { corner.mouseUp (event ({ dx, dy }, {})); }

        EditorStandIn editor;
        int closing;
        // Built from the editor and closing, so both must be declared above it.
        QorCorner corner { editor, closing };
    };
}

TEST (QorCorner, DragTargetKeepsTheAspectRatioLetsTheLargerHeightWinAndStopsAtTheCap)
{
    struct Case
    {
        const char* name;
        float baseWidth;
        juce::Rectangle<int> press;
        juce::Point<int> offset;
        double cap;
        juce::Rectangle<int> expected;
    };

    // The height is the larger of the dragged height and the one the dragged width implies,
    // limited by the cap and not below 0. 100 right and 10 down: 1046 * 446 / 946 = 493.15 beats
    // 456. The width comes from the height before rounding, and both are then truncated. In the
    // shrinking case 398.86 gives a width of 846, where a height already cut to 398 would give
    // 844.
    const Case cases[] {
        { "open, 54 down", 946.0f, { 10, 20, 946, 446 }, { 0, 54 }, noCap, { 10, 20, 1060, 500 } },
        { "closed, 54 down", 636.0f, { 10, 20, 636, 446 }, { 0, 54 }, noCap, { 10, 20, 713, 500 } },
        { "open, 400 down under a cap of 760", 946.0f, { 10, 20, 946, 446 }, { 0, 400 }, 760.0, { 10, 20, 1612, 760 } },
        { "open, 100 right beats 10 down", 946.0f, { 10, 20, 946, 446 }, { 100, 10 }, noCap, { 10, 20, 1046, 493 } },
        { "closed, 10 down beats 10 right", 636.0f, { 0, 0, 636, 446 }, { 10, 10 }, noCap, { 0, 0, 650, 456 } },
        { "closed, a whole width exactly", 636.0f, { 0, 0, 636, 446 }, { 0, 223 }, noCap, { 0, 0, 954, 669 } },
        { "open, shrinking, the width wins", 946.0f, { 0, 0, 946, 446 }, { -100, -50 }, noCap, { 0, 0, 846, 398 } },
        { "open, the cap below both", 946.0f, { 0, 0, 946, 446 }, { 0, 0 }, 400.0, { 0, 0, 848, 400 } },
        { "closed, dragged past the top left", 636.0f, { 0, 0, 636, 446 }, { -700, -500 }, noCap, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (QorCorner::dragTarget (c.press, c.offset, c.baseWidth, c.cap), c.expected);
    }
}

TEST (QorCorner, ADragGoesThroughTheConstrainerAndTheReleaseSaves)
{
    CornerRig rig;
    // The corner asks for 566 + 1000 = 1566 in height and the matching width of about 3321. The
    // constrainer brings that down to 1892 by 892, twice the open design size.
    rig.editor.constrainer.setFixedAspectRatio (946.0 / 446.0);
    rig.press();
    rig.drag (0.0f, 1000.0f);

    // The constrainer's limit applies on top of the corner's own rule.
    EXPECT_EQ (rig.editor.window.getBounds(), juce::Rectangle<int> (10, 20, 1892, 892));
    EXPECT_EQ (rig.editor.saves, 0);
    rig.release (0.0f, 1000.0f);
    EXPECT_EQ (rig.editor.saves, 1);
}

TEST (QorCorner, WithoutAConstrainerADragGoesToThePositionerElseToTheBounds)
{
    CornerRig rig;
    rig.editor.withConstrainer = false;

    // setPositioner takes ownership, so there is no delete here, and the pointer must not be used
    // once the positioner is replaced.
    auto* positioner = new EditorStandIn::RecordingPositioner (rig.editor.window);
    rig.editor.window.setPositioner (positioner);
    rig.press();
    rig.drag (0.0f, 54.0f);
    ASSERT_EQ (positioner->asked.size(), 1u);
    // 566 + 54 = 620, and 620 * 946 / 446 = 1315.07.
    EXPECT_EQ (positioner->asked[0], juce::Rectangle<int> (10, 20, 1315, 620));
    // The positioner only records the request, so an unchanged height shows that the corner did
    // not set the bounds itself as well.
    EXPECT_EQ (rig.editor.window.getHeight(), 566);

    rig.editor.window.setPositioner (nullptr);
    rig.drag (0.0f, 54.0f);
    EXPECT_EQ (rig.editor.window.getBounds(), juce::Rectangle<int> (10, 20, 1315, 620));

    rig.release();
    // Saving belongs to the constrainer's path: without one, a release saves nothing.
    EXPECT_EQ (rig.editor.saves, 0);
}

TEST (QorCorner, CtrlClickResetsToTheDesignSizeSavesOnceAndIgnoresTheDragOfThatPress)
{
    for (bool open : { true, false })
    {
        SCOPED_TRACE (open ? "open" : "closed");
        CornerRig rig (open);

        rig.press (ctrlAndLeftButton);
        EXPECT_EQ (rig.editor.window.getBounds(), juce::Rectangle<int> (10, 20, open ? 946 : 636, 446));
        EXPECT_EQ (rig.editor.saves, 1);

        // After a reset the rest of the press is dead, with Ctrl still held or let go. Otherwise a
        // small movement of the hand would undo the reset.
        rig.drag (200.0f, 200.0f);
        rig.drag (200.0f, 200.0f, ctrlAndLeftButton);
        EXPECT_EQ (rig.editor.window.getBounds(), juce::Rectangle<int> (10, 20, open ? 946 : 636, 446));

        // The press has saved already, so this release only clears ctrlReset.
        rig.release (200.0f, 200.0f);
        EXPECT_EQ (rig.editor.saves, 1);
        EXPECT_FALSE (rig.corner.ctrlReset);

        // The next plain press drags again.
        rig.press();
        rig.drag (0.0f, 54.0f);
        // 446 + 54, measured from the reset size.
        EXPECT_EQ (rig.editor.window.getHeight(), 500);
    }
}

TEST (QorCorner, CtrlHeldDuringADragAsksForTheDesignSizeAndLeavingForgetsAReset)
{
    CornerRig rig;
    rig.press();
    // Ctrl pressed only after the drag began also gives the design size, but saves nothing at that
    // point.
    rig.drag (0.0f, 100.0f, ctrlAndLeftButton);
    EXPECT_EQ (rig.editor.window.getBounds(), juce::Rectangle<int> (10, 20, 946, 446));

    rig.press (ctrlAndLeftButton);
    // Leaving the corner clears the flag, so the release that follows is treated as an ordinary
    // one and saves.
    rig.corner.mouseExit (rig.event ({}, {}));
    EXPECT_FALSE (rig.corner.ctrlReset);
    rig.release();
    EXPECT_EQ (rig.editor.saves, 2); // the reset's own save and this release's
}

TEST (QorCorner, WithoutADisplayThereIsNoCapAndADragStillResizes)
{
    const double cap = QorCorner::mainDisplayHeightCap();

    if (GuiTest::hasDisplay())
        EXPECT_TRUE (cap > 0.0 && std::isfinite (cap));
    else
        EXPECT_TRUE (std::isinf (cap));

    CornerRig rig;
    rig.editor.withConstrainer = false;
    rig.corner.heightCap = QorCorner::mainDisplayHeightCap;
    rig.press();
    rig.drag (0.0f, 100.0f);
    // 566 + 100 = 666 unless the display's cap is lower. With an infinite cap jmin returns 666, so
    // one line serves with and without a display.
    EXPECT_EQ (rig.editor.window.getHeight(), (int) juce::jmin (666.0, cap));
}

TEST (QorCorner, PaintsItsTriangleInTheLightColourAndShowsTheResizeCursor)
{
    CornerRig rig;
    rig.corner.setSize (10, 10);
    // Covers the lower right half of the square, where x + y is above 10: pixel (8, 8) is inside
    // and (1, 1) outside.
    rig.corner.triangle.addTriangle (0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 0.0f);

    const auto image = GuiTest::paintComponent (rig.corner);
    GuiTest::expectPixelNear (image, 8, 8, lightColour);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 1, 1));
    EXPECT_TRUE (rig.corner.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor));
}
