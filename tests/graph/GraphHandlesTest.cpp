/*
 * Checks the graph's handle container: child order, geometry at several GUI scales, refreshing of
 * dot and labels, mouse routing, fading, typed values and painting. Each test builds its own
 * GraphRig, which wires curves, sliders, grid and numbers into one GraphHandles and lays it out
 * with the panel open, so no state passes between tests. The expected positions build on one
 * layout at scale 1: a box of 300 behind a margin of 45, hence a far edge at 345 and a hit area
 * 390 wide.
 */
#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"
#include "graph/GraphTestSupport.h"

#include "processor/Constants.h"

using GraphTest::GraphRig;

TEST (GraphHandles, ChildrenStackGridRatioLinesMaskNumbersKneeThresholdAndTheMaskLetsClicksThrough)
{
    GraphRig rig;
    auto& h = rig.handles;
    // Listed back to front: JUCE paints a higher child index later, so the mask has to follow the
    // grid and ratio lines it covers and precede the numbers and the two handles that stay above
    // it.
    const std::vector<juce::Component*> expected { &rig.grid, &h.ratioLines, &h.mask, &rig.numbers, &h.kneeHandle, &h.thresholdHandle };

    ASSERT_EQ (h.getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
    {
        EXPECT_EQ (h.getChildComponent (i), expected[(size_t) i]) << i;
        EXPECT_TRUE (expected[(size_t) i]->isVisible()) << i;
    }

    // Both flags start as the opposite of the expected result, so the checks cannot pass on values
    // the getter left alone.
    bool self = true, children = false;
    h.mask.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    EXPECT_EQ (h.ratioLines.control, &rig.ratioControl);
    EXPECT_EQ (h.kneeHandle.control, &rig.kneeControl);
    EXPECT_EQ (h.thresholdHandle.control, &rig.thresholdControl);
    EXPECT_EQ (h.thresholdHandle.ratioLines, &h.ratioLines);
    EXPECT_EQ (h.thresholdHandle.kneeHandle, &h.kneeHandle);
}

TEST (GraphHandles, OpenPanelLayoutScalesEveryChild)
{
    // Scale 1.5 is the case that brings fractions: the margin of 45 becomes 67.5, which the
    // integer bounds cut to 67 while the float fields keep 67.5.
    for (float s : { 1.0f, 2.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        GraphRig rig (s);
        auto& h = rig.handles;
        h.setGraphBounds (10.0f, 20.0f, 320.0f * s, s);
        const auto i = [] (float v)
        { return (int) v; };

        // Only the container takes the offset of 10, 20; the children's bounds below are relative
        // to it and start from their own origin.
        EXPECT_EQ (h.getBounds(), juce::Rectangle<int> (10, 20, i (430 * s), i (390 * s)));
        // The hit area is 40 units narrower than the container (390 against 430), which leaves a
        // strip on the right that belongs to the container but takes no mouse events.
        EXPECT_EQ (h.hitArea, juce::Rectangle<int> (0, 0, i (390 * s), i (390 * s)));
        EXPECT_FLOAT_EQ (h.box, 300 * s);
        EXPECT_FLOAT_EQ (h.margin, 45 * s);
        EXPECT_FLOAT_EQ (h.farEdge, 345 * s);

        EXPECT_EQ (h.ratioLines.getBounds(), juce::Rectangle<int> (i (45 * s), i (45 * s), i (300 * s), i (300 * s)));
        EXPECT_FLOAT_EQ (h.ratioLines.offset, 7.5f * s);
        EXPECT_FLOAT_EQ (h.ratioLines.box, 300 * s);
        EXPECT_EQ (h.mask.getBounds(), juce::Rectangle<int> (0, 0, i (390 * s), i (390 * s)));
        EXPECT_EQ (h.kneeHandle.getBounds(), juce::Rectangle<int> (0, 0, i (430 * s), i (390 * s)));
        EXPECT_FLOAT_EQ (h.kneeHandle.scale, s);

        const auto& t = h.thresholdHandle;
        EXPECT_EQ (t.getBounds(), juce::Rectangle<int> (0, 0, i (430 * s), i (390 * s)));
        EXPECT_FLOAT_EQ (t.size, 15 * s);
        EXPECT_FLOAT_EQ (t.half, 7.5f * s);
        EXPECT_FLOAT_EQ (t.margin, 45 * s);
        EXPECT_FLOAT_EQ (t.box, 300 * s);
        EXPECT_FLOAT_EQ (t.farEdge, 345 * s);
        EXPECT_FLOAT_EQ (t.bottom, 390 * s);

        for (auto* layer : { static_cast<GraphGridLayer*> (&rig.grid), static_cast<GraphGridLayer*> (&rig.numbers) })
        {
            // The grid layers start at 25 and add their own margin of 20, so their box begins at
            // 25 + 20 = 45 and ends at 25 + 320 = 345, in line with the box of the handles.
            EXPECT_EQ (layer->getBounds(), juce::Rectangle<int> (i (25 * s), i (25 * s), i (340 * s), i (340 * s)));
            EXPECT_FLOAT_EQ (layer->scale, s);
            EXPECT_FLOAT_EQ (layer->margin, 20 * s);
            EXPECT_FLOAT_EQ (layer->side, 300 * s);
            EXPECT_FLOAT_EQ (layer->farEdge, 320 * s);
        }
        EXPECT_FLOAT_EQ (rig.grid.lineWidth, 0.15f * s);
    }
}

TEST (GraphHandles, ClosedPanelNarrowsOnlyTheGridNumbersAndContainer)
{
    const float s = 2.0f;
    GraphRig rig (s);
    auto& h = rig.handles;
    // Copies taken while the panel is open, to compare with after it has closed.
    const auto handleBounds = h.thresholdHandle.getBounds();
    const auto hitArea = h.hitArea;

    // At the open width the closed branch gives the open geometry.
    rig.grid.shown = false;
    h.setGraphBounds (5.0f, 7.0f, 320.0f * s, s);
    EXPECT_EQ (h.getBounds(), juce::Rectangle<int> (5, 7, 860, 780));
    EXPECT_EQ (rig.grid.getBounds(), juce::Rectangle<int> (50, 50, 680, 680));

    // t = 320 s - w = 240.
    h.setGraphBounds (5.0f, 7.0f, 400.0f, s);
    // The container gives up the whole 240: 860 - 240 = 620. Grid and numbers do the same, 680 -
    // 240 = 440, and heights stay as they were.
    EXPECT_EQ (h.getBounds(), juce::Rectangle<int> (5, 7, 620, 780));
    EXPECT_EQ (rig.grid.getBounds(), juce::Rectangle<int> (50, 50, 440, 680));
    EXPECT_EQ (rig.numbers.getBounds(), juce::Rectangle<int> (50, 50, 440, 680));
    // Handle, mask and hit area keep their open size, although the container is now narrower than
    // they are.
    EXPECT_EQ (h.thresholdHandle.getBounds(), handleBounds);
    EXPECT_EQ (h.mask.getBounds(), juce::Rectangle<int> (0, 0, 780, 780));
    EXPECT_EQ (h.hitArea, hitArea);
}

TEST (GraphHandles, UpdateHandleReplacesWhatTheControlMovedAndIgnoresOtherValues)
{
    GraphRig rig;
    auto& h = rig.handles;
    auto& t = h.thresholdHandle;

    // -12 dB on a -24 dB floor: the dot's centre halfway along the diagonal.
    EXPECT_EQ (t.dot, juce::Rectangle<float> (187.5f, 187.5f, 15.0f, 15.0f));
    EXPECT_EQ (t.label.getText(), rig.thresholdControl.getTextFromValue (-12.0));

    GraphTest::setCurve (rig.graphCurve, -6.0f, 4.0f);
    // None of these is a control's index. The curve has already moved, so a refresh made by
    // mistake would show up as an x of 262.5.
    for (int ignored : { 3, -1, 99 })
    {
        h.updateHandle (ignored);
        EXPECT_EQ (t.dot.getX(), 187.5f) << ignored;
    }

    h.updateHandle (0);
    // -6 dB on a -24 dB floor lies 0.75 along the box: the centre is at x = 45 + 225 = 270 and y =
    // 345 - 225 = 120, and half the dot's size of 15 comes off each.
    EXPECT_EQ (t.dot, juce::Rectangle<float> (262.5f, 112.5f, 15.0f, 15.0f));

    // The value is set without notifying listeners, so the label's new text has to come from the
    // explicit updateHandle call. Index 1 refreshes the knee and index 2 the ratio.
    rig.kneeControl.setValue (1.0, juce::dontSendNotification);
    h.updateHandle (1);
    EXPECT_EQ (h.kneeHandle.label.getText(), rig.kneeControl.getTextFromValue (1.0));

    rig.ratioControl.setValue (2.0, juce::dontSendNotification);
    h.updateHandle (2);
    EXPECT_EQ (h.ratioLines.label.getText(), rig.ratioControl.getTextFromValue (2.0));
}

TEST (GraphHandles, SwallowsTheWheelInsideItsHitAreaAndLetsEventsRightOfItThrough)
{
    // Stands in as the parent, because JUCE's default wheel handler hands an event on to the
    // parent component; the count shows whether one got past the container.
    struct WheelRecorder : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };

    GraphRig rig;
    WheelRecorder parent;
    parent.addAndMakeVisible (rig.handles);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;

    rig.handles.mouseWheelMove (GuiTest::makeMouseEvent (rig.handles, 100, 300), wheel);
    EXPECT_EQ (parent.wheels, 0);
    // Swallowed means unused as well: the wheel must not move the threshold.
    EXPECT_EQ (rig.thresholdControl.getValue(), -12.0);

    EXPECT_TRUE (rig.handles.hitTest (100, 300));
    // The right edge is exclusive: 389 is the last column inside and 390 the first outside. 420 is
    // still within the container's width of 430, yet it is refused too.
    EXPECT_TRUE (rig.handles.hitTest (389, 389));
    EXPECT_FALSE (rig.handles.hitTest (390, 100));
    EXPECT_FALSE (rig.handles.hitTest (420, 100));
}

TEST (GraphHandles, FadeReachesHandlesGridAndNumbers)
{
    GraphRig rig;
    rig.handles.setGraphAlpha (0.25f);

    // JUCE keeps a component's alpha in 8 bits, so 0.25 comes back only to within 1/255. The grid
    // layers hold their fade as a float and can be compared exactly.
    for (auto* handle : std::initializer_list<juce::Component*> { &rig.handles.ratioLines, &rig.handles.kneeHandle, &rig.handles.thresholdHandle })
        EXPECT_NEAR (handle->getAlpha(), 0.25f, 1.0f / 255.0f);

    EXPECT_EQ (rig.grid.fade.load(), 0.25f);
    EXPECT_EQ (rig.numbers.fade.load(), 0.25f);
}

//==============================================================================
TEST (QorHandle, LabelStartsHiddenWithTheHandleColours)
{
    GraphRig rig;
    const auto& label = rig.handle().label;

    EXPECT_FALSE (label.isVisible());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffffffd2));
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0x1a000000));
    EXPECT_EQ (label.findColour (juce::TextEditor::outlineColourId), juce::Colour (0x002b2b2a));
    EXPECT_EQ (label.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0x002b2b2a));
    EXPECT_EQ (label.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff504f4e));
    EXPECT_EQ (label.findColour (juce::TextEditor::highlightedTextColourId), juce::Colour (0xffffffd2));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
}

TEST (QorHandle, TypedTextGoesThroughTheControlsParserAndTheLabelShowsTheControlsText)
{
    GraphRig rig;
    auto& label = rig.handle().label;

    // The synchronous notification runs the label's change handling before setText returns, so
    // slider and text can be checked at once.
    label.setText ("-18", juce::sendNotificationSync);
    EXPECT_EQ (rig.thresholdControl.getValue(), -18.0);
    EXPECT_EQ (label.getText(), rig.thresholdControl.getTextFromValue (-18.0));
    // One typed entry must open and close exactly one gesture, so that begin and end stay paired.
    EXPECT_EQ (rig.thresholdControl.begun, 1);
    EXPECT_EQ (rig.thresholdControl.ended, 1);

    // Refused or out of range: the control keeps (or clamps) its value and the label is rewritten.
    label.setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (rig.thresholdControl.getValue(), -18.0);
    EXPECT_EQ (label.getText(), rig.thresholdControl.getTextFromValue (-18.0));

    // The slider's range is -60 to 0, so -100 ends at -60 and the label must show that instead of
    // the typed text.
    label.setText ("-100", juce::sendNotificationSync);
    EXPECT_EQ (rig.thresholdControl.getValue(), -60.0);
    EXPECT_EQ (label.getText(), rig.thresholdControl.getTextFromValue (-60.0));
}

TEST (GraphHandles, PaintsTheDotOverTheMaskAndTheMaskOverTheGrid)
{
    GraphRig rig;
    rig.step = 5.0f;
    // Set after the rig's layout, which writes its own width of 0.15. A width of 2 around y = 170
    // covers the sampled pixel row completely.
    rig.grid.lineWidth = 2.0f;
    const auto image = GuiTest::paintComponent (rig.handles);

    // The -10 dB grid line runs at y = 345 - 175; the mask covers its end at the box's right edge.
    GuiTest::expectPixelNear (image, 200, 170, juce::Colour (0xffffffd2).withAlpha ((juce::uint8) 89), 3);
    // Column 344 is the last one inside the box, which ends at 345.
    GuiTest::expectPixelNear (image, 344, 170, juce::Colour (0xff2b2b2a), 3);
    // The idle dot at -12 dB, over everything.
    GuiTest::expectPixelNear (image, 195, 195, accentColour.withAlpha (0.4f), 3);
}
