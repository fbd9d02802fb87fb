/*
 * Tests the controls for the graph's zoom floor: a readout on the zoom switch that steps, drags
 * and turns the floor, an editable label, and the selector that lays out label and switch and
 * carries typed values between them. The switch holds the value, a negative number of dB, while
 * the texts show its rounded magnitude. Two ways of notifying are told apart: clicks and drags on
 * the readout reach the switch's listeners at once, whereas wheel turns and typed values reach
 * them only after the message loop has run. The drawing tests call the look directly or paint a
 * component into an image and probe single pixels.
 */
#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"

#include "graph/ZoomLabel2.h"
#include "graph/ZoomSelector.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // Shift alone, without a mouse button, because a wheel turn with a button held is ignored. The
    // click helper adds the left button for the press itself.
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    /** The zoom switch with the range the editor binds it to: -90 to -6 dB in steps of 0.01,
        -42 at the middle of its travel. */
    void giveZoomRange (SwitchZoom& zoomSwitch, double value)
    {
        juce::NormalisableRange<double> range { -90.0, -6.0, 0.01 };
        range.symmetricSkew = false;
        range.setSkewForCentre (-42.0);
        zoomSwitch.setNormalisableRange (range);
        // The range has to be set before the value, since the slider limits a value to the range
        // it has at that moment. Nothing is notified, so the setup does not show up in a test's
        // count of changes.
        zoomSwitch.setValue (value, juce::dontSendNotification);
    }

    /** The zoom selector's switch, and the readout on it. */
    struct ReadoutRig
    {
        explicit ReadoutRig (double value = -48.0)
        {
            // The value is set before the listener is added, so the count starts at 0 whatever the
            // starting value is.
            giveZoomRange (zoomSwitch, value);
            zoomSwitch.addListener (&changes);
            readout.setBoundsScaled (0.0f, 0.0f, 30.0f, 24.0f, 1.0f);
        }

        // Members are destroyed in reverse order, so changes goes before the selector that owns
        // the switch. Without this call the switch would be left with a pointer to a dead
        // listener.
        ~ReadoutRig() { zoomSwitch.removeListener (&changes); }

        struct Changes : juce::Slider::Listener
        {
            void sliderValueChanged (juce::Slider*) override { ++count; }
            int count = 0;
        };

        juce::MouseEvent at (float y, juce::ModifierKeys mods = {})
        {
            // The time moves on with each event, so two events built here are never taken for the
            // same one. A test of repeated events has to build one event and pass it twice.
            return GuiTest::makeMouseEvent (readout, 15.0f, y, mods, ++time);
        }

        // Press and release happen at the same height with no drag between them, which is what
        // makes this a click and not a drag.
        void click (float y, juce::ModifierKeys mods = {})
        {
            readout.mouseDown (at (y, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
            readout.mouseUp (at (y, mods));
        }

        void wheel (float deltaY, juce::ModifierKeys mods = {}, bool reversed = false)
        {
            juce::MouseWheelDetails w {};
            w.deltaY = deltaY;
            w.isReversed = reversed;
            readout.mouseWheelMove (at (12.0f, mods), w);
        }

        double value() const { return zoomSwitch.getValue(); }

        // The order of these members matters: the reference needs the selector, and the readout
        // needs the reference.
        ZoomSelector selector;
        SwitchZoom& zoomSwitch = selector.zoomSwitch;
        ZoomLabel2 readout { zoomSwitch };
        Changes changes;
        juce::int64 time = 1'000'000;
    };
}

//==============================================================================
TEST (ZoomLabel2, ClicksStepTheFloorByOneOrTenAndStopAtTheEnds)
{
    struct Case
    {
        double from;
        float y;
        bool withShift;
        double to;
    };
    const Case cases[] {
        { -48.0, 5.0f, false, -47.0 },
        { -48.0, 18.0f, false, -49.0 },
        { -48.0, 5.0f, true, -38.0 },
        { -48.0, 18.0f, true, -58.0 },
        { -48.3, 5.0f, false, -47.0 }, // without shift the result is a whole dB
        { -48.3, 5.0f, true, -38.3 },
        { -6.0, 5.0f, false, -6.0 },
        { -90.0, 18.0f, false, -90.0 },
        { -85.0, 18.0f, true, -90.0 },
        { -48.0, 12.0f, false, -49.0 }, // the middle row belongs to the lower half
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " at " + juce::String (c.y) + (c.withShift ? " shift" : ""));
        ReadoutRig rig (c.from);
        int clicks = 0;
        // The readout deals with its clicks itself, so the button's ordinary onClick must not fire
        // on top of that.
        rig.readout.onClick = [&clicks]
        { ++clicks; };

        rig.click (c.y, c.withShift ? shift : juce::ModifierKeys());
        EXPECT_NEAR (rig.value(), c.to, 1.0e-9);
        // At an end of the range the value does not change, and then the listeners must hear
        // nothing.
        EXPECT_EQ (rig.changes.count, c.to == c.from ? 0 : 1); // synchronous
        EXPECT_EQ (clicks, 0);
    }
}

// Ten pixels up are 10 * 0.2 = 2 dB, from -48 to -46. With shift a pixel counts a tenth of that,
// so the floor moves by 0.2 dB to -47.8, which the readout shows rounded as 48.
TEST (ZoomLabel2, DragUpRaisesTheFloorByAFifthOfADbPerPixelAndShowsIt)
{
    struct Case
    {
        juce::ModifierKeys mods;
        double to;
        const char* text;
    };
    const Case cases[] {
        { button, -46.0, "46" },
        { button.withFlags (juce::ModifierKeys::shiftModifier), -47.8, "48" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ReadoutRig rig;
        // The press is in the lower half, where a click would lower the floor. A stray click step
        // on release would therefore be seen in the value.
        rig.readout.mouseDown (rig.at (20.0f, button));
        rig.readout.mouseDrag (rig.at (10.0f, c.mods));
        EXPECT_NEAR (rig.value(), c.to, 1.0e-4);
        EXPECT_EQ (rig.changes.count, 1);
        EXPECT_EQ (rig.readout.getButtonText(), c.text);
        EXPECT_TRUE (rig.readout.dragged);

        // The release ends the drag without a click step.
        rig.readout.mouseUp (rig.at (10.0f));
        EXPECT_NEAR (rig.value(), c.to, 1.0e-4);
        EXPECT_FALSE (rig.readout.dragged);
    }

    // Down lowers the floor, from the last position on; the floor stops at -90.
    ReadoutRig rig;
    rig.readout.mouseDown (rig.at (0.0f, button));
    rig.readout.mouseDrag (rig.at (10.0f, button));
    // Only the 5 px since the last drag count: -50 - 5 * 0.2 = -51. Counting the whole 15 px again
    // from -50 would give -53.
    rig.readout.mouseDrag (rig.at (15.0f, button));
    EXPECT_NEAR (rig.value(), -51.0, 1.0e-4);
    rig.readout.mouseDrag (rig.at (1000.0f, button));
    EXPECT_EQ (rig.value(), -90.0);
    EXPECT_EQ (rig.readout.getButtonText(), "90");
}

TEST (ZoomLabel2, APressWithoutMovementIsAClickAndLeavingEndsADrag)
{
    ReadoutRig rig;
    rig.readout.mouseDown (rig.at (5.0f, button));
    // A drag event at the height of the press is no movement, so the release still makes the click
    // step, from -48 to -47.
    rig.readout.mouseDrag (rig.at (5.0f, button));
    EXPECT_FALSE (rig.readout.dragged);
    rig.readout.mouseUp (rig.at (5.0f));
    EXPECT_EQ (rig.value(), -47.0);

    rig.readout.mouseDown (rig.at (5.0f, button));
    rig.readout.mouseDrag (rig.at (0.0f, button));
    EXPECT_TRUE (rig.readout.dragged);
    // Leaving has to clear the drag even though no release has arrived and the button is still
    // down.
    rig.readout.mouseExit (rig.at (-5.0f, button));
    EXPECT_FALSE (rig.readout.dragged);
}

TEST (ZoomLabel2, WheelMovesLikeTheSlidersWheelWithAtLeastAHundredthOfADb)
{
    struct Case
    {
        float deltaY;
        bool withShift;
        bool reversed;
    };
    const Case cases[] {
        { 0.1f, false, false },
        { -0.1f, false, false },
        { 0.1f, false, true },
        { 0.1f, true, false },
        { 0.0005f, false, false }, // a tiny turn still moves by 0.01 dB
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deltaY) + (c.withShift ? " shift" : "") + (c.reversed ? " reversed" : ""));
        ReadoutRig rig;
        auto& sw = rig.zoomSwitch;
        const double v = -48.0;
        const double amount = c.reversed ? -c.deltaY : c.deltaY;
        // A turn moves the floor along the switch's travel, not by a fixed number of dB: 0.15 of
        // the travel for a full unit. As the range is skewed, the same turn is worth a different
        // number of dB elsewhere; at -48 a turn of 0.1 is about 1.2 dB.
        const double p = juce::jlimit (0.0, 1.0, sw.valueToProportionOfLength (v) + 0.15 * amount);
        double delta = sw.proportionOfLengthToValue (p) - v;
        if (c.withShift)
            delta *= 0.1;
        // The smallest turn in the table is worth about 0.006 dB, less than the switch's interval,
        // and would be lost in the rounding. Raising it to 0.01 makes it count; the sign is
        // applied afterwards to keep the direction.
        const double expected = sw.snapValue (v + std::max (std::abs (delta), 0.01) * (delta > 0 ? 1 : -1), juce::Slider::notDragging);

        rig.wheel (c.deltaY, c.withShift ? shift : juce::ModifierKeys(), c.reversed);
        // Single-precision arithmetic, then the switch's 0.01 dB interval.
        EXPECT_NEAR (rig.value(), expected, 0.006);
        EXPECT_EQ ((c.deltaY > 0) != c.reversed, rig.value() > v);

        // The change reaches the listeners later.
        EXPECT_EQ (rig.changes.count, 0);
        // Delivers the pending notification. A second count of 1 would go unnoticed before this
        // point, since nothing has been sent yet.
        ASSERT_TRUE (GuiTest::pumpMessageLoop());
        EXPECT_EQ (rig.changes.count, 1);
    }
}

TEST (ZoomLabel2, WheelIgnoresARepeatedEventAButtonHeldAndAZeroTurn)
{
    ReadoutRig rig;
    juce::MouseWheelDetails w {};
    w.deltaY = 0.1f;

    // Built once and passed twice, so both calls carry the same time. at() would have given the
    // second one a new time.
    const auto event = rig.at (12.0f);
    rig.readout.mouseWheelMove (event, w);
    const double once = rig.value();
    rig.readout.mouseWheelMove (event, w);
    EXPECT_EQ (rig.value(), once);

    // This event has a new time, so only the held button can be the reason for ignoring it.
    rig.readout.mouseWheelMove (rig.at (12.0f, button), w);
    EXPECT_EQ (rig.value(), once);

    w.deltaY = 0.0f;
    rig.readout.mouseWheelMove (rig.at (12.0f), w);
    EXPECT_EQ (rig.value(), once);

    // At the top end a turn upward has nowhere to go.
    rig.zoomSwitch.setValue (-6.0, juce::dontSendNotification);
    w.deltaY = 0.5f;
    rig.readout.mouseWheelMove (rig.at (12.0f), w);
    EXPECT_EQ (rig.value(), -6.0);
}

TEST (ZoomLabel2, GeometryFollowsTheSizeAndTheGuiScale)
{
    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        GuiTest::ScopedGuiScale scale (s);
        ReadoutRig rig;
        const float w = 30.0f * s, h = 24.0f * s;
        // Replaces the layout from the rig's constructor, which was made at scale 1.
        rig.readout.setBoundsScaled (10.0f * s, 401.0f * s, w, h, s);
        auto& look = rig.readout.getLook();

        EXPECT_EQ (rig.readout.getBounds(), juce::Rectangle<int> ((int) (10 * s), (int) (401 * s), (int) w, (int) h));
        EXPECT_EQ (look.arrowsPath.getBounds(), juce::Rectangle<float> (12.0f * s, 0.0f, w - 24.0f * s, h));
        // At scale 1 this is a box of 11 by 9 px at (10, 8) in the 30 by 24 px readout.
        EXPECT_EQ (look.magnifierPath.getBounds(), juce::Rectangle<float> (w / 2.0f - 5.0f * s, h / 2.0f - 4.0f * s, 11.0f * s, 9.0f * s));
        EXPECT_EQ (look.iconThickness, s);
        EXPECT_EQ (look.font.getHeight(), 12.0f * s);
        EXPECT_EQ (look.textRect, juce::Rectangle<float> (0.0f, 0.0f, w, h));
        EXPECT_FALSE (rig.readout.getWantsKeyboardFocus());
    }
}

TEST (ZoomLabel2, ShowsTheValueAndArrowsOnlyWhileHighlightedAndTheMagnifierOtherwise)
{
    GuiTest::ScopedGuiScale scale (2.0f);
    ReadoutRig rig;
    rig.readout.setBoundsScaled (0.0f, 0.0f, 60.0f, 48.0f, 2.0f);
    auto& look = rig.readout.getLook();

    // The highlighted state is passed in by hand, so no real mouse has to be over the readout.
    const auto draw = [&] (bool highlighted)
    {
        return GuiTest::paintImage (60, 48, 1.0f, [&] (juce::Graphics& g)
                                    { look.drawButtonText (g, rig.readout, highlighted, false); });
    };

    // The up arrow's body, and the magnifier's ring right of its centre (36, 22).
    const auto hovered = draw (true);
    GuiTest::expectPixelNear (hovered, 30, 6, lightColour);
    EXPECT_TRUE (GuiTest::isTransparentAt (hovered, 42, 22));

    rig.readout.setButtonText ("88");
    bool text = false;
    for (int x = 15; x < 45; ++x)
        text = text || draw (true).getPixelAt (x, 24).getAlpha() > 200;
    EXPECT_TRUE (text);

    // Counts the pixels with any ink. An equal count with and without a text shows that the idle
    // readout does not draw its text.
    const auto inked = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    const int idleWithText = inked (draw (false));
    rig.readout.setButtonText ({});
    EXPECT_EQ (inked (draw (false)), idleWithText);

    const auto idle = draw (false);
    EXPECT_TRUE (GuiTest::isTransparentAt (idle, 30, 6));
    // The ring is thin and its edge is smoothed, so its opacity at this pixel is not known
    // beforehand. It is read from the picture, and the comparison then tests the colour alone.
    const auto ring = idle.getPixelAt (42, 22);
    EXPECT_GT (ring.getAlpha(), 100);
    GuiTest::expectPixelNear (idle, 42, 22, lightColour.withAlpha (ring.getAlpha()));

    // The editor's off look greys the icon.
    look.textColour = juce::Colour (0xff9a9c85);
    GuiTest::expectPixelNear (draw (false), 42, 22, juce::Colour (0xff9a9c85).withAlpha (ring.getAlpha()));

    // No background is drawn.
    EXPECT_TRUE (GuiTest::isTransparentAt (GuiTest::paintComponent (rig.readout), 5, 40));
}

//==============================================================================
TEST (ZoomLabel, EditsOnDoubleClickOnlyAndDiscardsOnFocusLoss)
{
    ZoomLabel label;
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_TRUE (label.doesLossOfFocusDiscardChanges());
    // The label uses the look it owns, so a change made through getLook() shows in its drawing.
    EXPECT_EQ (&label.getLookAndFeel(), &label.getLook());
}

TEST (ZoomLabel, SetBoundsScaledGivesTheLookItsFontTextRectangleAndANewRendering)
{
    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        GuiTest::ScopedGuiScale scale (s);
        ZoomLabel label;
        // Cleared first, so that finding it set below proves that the new layout asked for a new
        // rendering.
        label.getLook().dirty = false;
        label.setBoundsScaled (0.0f, 0.0f, 50.0f * s, 16.0f * s);

        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, (int) (50 * s), (int) (16 * s)));
        EXPECT_EQ (label.getLook().font.getHeight(), 11.0f * s);
        EXPECT_EQ (label.getLook().textRect, juce::Rectangle<float> (0.0f, 0.0f, 50.0f * s, 16.0f * s));
        EXPECT_TRUE (label.getLook().dirty);

        GuiTest::paintComponent (label);
        EXPECT_FALSE (label.getLook().dirty);
        // The stored rendering has twice the label's width and height: 100 by 32 px for a label of
        // 50 by 16.
        EXPECT_EQ (label.getLook().image.getBounds(), juce::Rectangle<int> (0, 0, (int) (100 * s), (int) (32 * s)));
    }
}

TEST (ZoomLabel, DrawsALightBoxRoundedOnTheLeftAtHalfOpacityWhileOff)
{
    GuiTest::ScopedGuiScale scale (2.0f);
    ZoomLabel label;
    label.setBoundsScaled (0.0f, 0.0f, 100.0f, 32.0f);
    label.setText ("24", juce::dontSendNotification);

    const auto on = GuiTest::paintComponent (label);
    EXPECT_EQ (on.getPixelAt (10, 16).getAlpha(), 255);
    EXPECT_GT (on.getPixelAt (99, 0).getAlpha(), 240); // square on the right
    EXPECT_LT (on.getPixelAt (0, 0).getAlpha(), 128); // rounded on the left

    // The text is dark, in the middle.
    bool darkText = false;
    // Where the strokes of the digits fall depends on the font, so one dark pixel anywhere in the
    // middle of the row is enough.
    for (int x = 35; x < 65; ++x)
        darkText = darkText || on.getPixelAt (x, 16).getBrightness() < 0.5f;
    EXPECT_TRUE (darkText);

    // Switching off takes effect at the next painting, without a new layout and without setting
    // the dirty flag by hand.
    label.getLook().enabled = false;
    EXPECT_NEAR (GuiTest::paintComponent (label).getPixelAt (10, 16).getAlpha(), 128, 2);
}

TEST (ZoomLabel, WhileEditingOnlyTheEditorsBackgroundShowsInTheEditorsColours)
{
    GuiTest::ScopedGuiScale scale (1.0f);
    ZoomLabel label;
    label.setName ("zoom");
    label.setBoundsScaled (0.0f, 0.0f, 50.0f, 16.0f);
    label.setText ("24", juce::dontSendNotification);
    label.showEditor();

    auto* editor = label.getCurrentTextEditor();
    // The lines below go through this pointer, so the test has to stop here if no editor has
    // opened.
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "zoom");
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), lightColour);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), darkColour);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colour (0x6642a2c8));
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId), darkColour);
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (editor->getFont().getHeight(), 11.0f);

    // The label draws nothing of its own under the editor.
    const auto image = GuiTest::paintImage (50, 16, 1.0f, [&] (juce::Graphics& g)
                                            { label.getLook().drawLabel (g, label); });
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 10, 8));

    const auto background = GuiTest::paintImage (50, 16, 1.0f, [&] (juce::Graphics& g)
                                                 { label.getLook().fillTextEditorBackground (g, 50, 16, *editor); });
    EXPECT_EQ (background.getPixelAt (10, 8).getAlpha(), 255);
}

//==============================================================================
TEST (ZoomSelector, LaysOutTheLabelAndTheSwitchForTheGuiScale)
{
    struct Case
    {
        float s;
        juce::Rectangle<int> labelBounds, switchBounds;
    };
    // The switch starts where the label ends. At scale 1.25 the label's 62.5 px become 62, and the
    // switch's unit of 37.5 px becomes 38, as both ties go to the even number; the switch is then
    // 6 * 38 + 2 = 230 px wide.
    const Case cases[] {
        // The switch is given 6 round (30 s) + gap and takes 2 pixels more, less the gap.
        { 1.0f, { 0, 0, 50, 16 }, { 50, 0, 182, 16 } },
        { 2.0f, { 0, 0, 100, 32 }, { 100, 0, 362, 32 } },
        { 1.25f, { 0, 0, 62, 20 }, { 62, 0, 230, 20 } }, // round (62.5) = 62, ties to even
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.s);
        GuiTest::ScopedGuiScale scale (c.s);
        ZoomSelector selector;
        selector.setBoundsScaled (10.5f * c.s, 405.0f * c.s, 250.0f * c.s, 16.0f * c.s);

        EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> ((int) (10.5f * c.s), (int) (405 * c.s), (int) (250 * c.s), (int) (16 * c.s)));
        EXPECT_EQ (selector.scale, c.s);
        EXPECT_EQ (selector.label.getBounds(), c.labelBounds);
        EXPECT_EQ (selector.zoomSwitch.getBounds(), c.switchBounds);
        EXPECT_EQ (selector.label.getLook().font.getHeight(), 11.0f * c.s);
        EXPECT_EQ (selector.label.getJustificationType(), juce::Justification::centred);
        // The label comes first among the children, so the switch lies in front of it where the
        // two touch.
        EXPECT_EQ (selector.getIndexOfChildComponent (&selector.label), 0);
        EXPECT_EQ (selector.getIndexOfChildComponent (&selector.zoomSwitch), 1);
    }
}

TEST (ZoomSelector, TypedValuesSetTheSwitchToTheirNegativeMagnitudeAndTheLabelAlwaysShowsTheFloor)
{
    struct Case
    {
        const char* typed;
        double floor;
        const char* shown;
    };
    // A sign makes no difference, a comma counts as a decimal point, and products are worked out:
    // 1,5 * 16 gives 24. Zero lies above the range and ends at its top, -6.
    const Case cases[] {
        { "24", -24.0, "24" },
        { "-24", -24.0, "24" },
        { "1,5*16", -24.0, "24" },
        { "24 dB", -24.0, "24" },
        { "12.5", -12.5, "12" }, // ties to even
        { "100", -90.0, "90" }, // clamped to the range
        { "0", -6.0, "6" },
        { "abc", -48.0, "48" }, // refused: the switch keeps its value, the label its text
        { "48", -48.0, "48" }, // no change
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        GuiTest::ScopedGuiScale scale (1.0f);
        ZoomSelector selector;
        giveZoomRange (selector.zoomSwitch, -48.0);
        selector.setBoundsScaled (0.0f, 0.0f, 250.0f, 16.0f);
        // Gives the label the text that belongs to -48, which it has to show again after a refused
        // entry.
        selector.label.setText ("48", juce::dontSendNotification);

        struct Changes : juce::Slider::Listener
        {
            void sliderValueChanged (juce::Slider*) override { ++count; }
            int count = 0;
        } changes;
        selector.zoomSwitch.addListener (&changes);

        // As the label's editor commits its text.
        selector.label.setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (selector.zoomSwitch.getValue(), c.floor);
        EXPECT_EQ (selector.label.getText(), c.shown);

        // The switch tells its listeners later.
        EXPECT_EQ (changes.count, 0);
        // Runs the message loop even where no change is expected, so a wrongly sent notification
        // would be caught as well.
        ASSERT_TRUE (GuiTest::pumpMessageLoop());
        EXPECT_EQ (changes.count, c.floor == -48.0 ? 0 : 1);
        // The listener is declared after the selector and dies before it, so it has to be taken
        // off the switch first.
        selector.zoomSwitch.removeListener (&changes);
    }
}

TEST (ZoomSelector, ListensToItsOwnLabelOnly)
{
    ZoomSelector selector;
    giveZoomRange (selector.zoomSwitch, -48.0);
    selector.setBoundsScaled (0.0f, 0.0f, 250.0f, 16.0f);

    juce::Label other;
    other.setText ("24", juce::dontSendNotification);
    // Called by hand, as the selector is not registered with this label. Neither the switch nor
    // the foreign label's text may change.
    selector.labelTextChanged (&other);
    EXPECT_EQ (selector.zoomSwitch.getValue(), -48.0);
    EXPECT_EQ (other.getText(), "24");
}

TEST (ZoomSelector, FloorTextIsTheRoundedMagnitudeWithTiesToEven)
{
    struct Case
    {
        float z;
        const char* text;
    };
    // The two halves round in different directions: 6.5 goes down to 6 and 7.5 up to 8, since the
    // even neighbour wins.
    const Case cases[] { { -48.0f, "48" }, { -6.5f, "6" }, { -7.5f, "8" }, { -47.49f, "47" }, { -90.0f, "90" } };

    for (const auto& c : cases)
        EXPECT_EQ (ZoomSelector::textOfZoomFloor (c.z), c.text) << c.z;
}
