/*
 * Drives a slider, its text boxes, its labels and a linked graph handle by calling their event
 * callbacks directly, then checks values, gestures and visibility. Most tests share a fixture
 * whose wall clock is fixed before the slider is built, so double-click timing depends only on the
 * times a test sets. Press, wheel and hover events carry their own time stamps, and a repeated
 * wheel stamp counts as the same event. Gesture counters are created after the set-up so that they
 * see only the action under test. Tests bound to a real parameter also run the message loop where
 * a change has to reach the processor.
 */
#include "SliderTestSupport.h"

#include "controls/GuiSeams.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>

using namespace SliderTest;

namespace
{
    constexpr juce::int64 t0 = 1'700'000'000'000;

    // A slider with the range of the input fader, built at t0 on the controls' wall clock.
    struct SliderFixture : ::testing::Test
    {
        SliderFixture()
        {
            // The range spans 48 units with an interval of 0.01. The wheel tests derive their
            // expected values from both numbers.
            slider.setRange (-24.0, 24.0, 0.01);
            slider.setValue (0.0, juce::dontSendNotification);
            // The slider covers 0 to 60 in both directions. The pointer tests rely on this to
            // place a point inside or outside it.
            slider.setBoundsScaled (0.0f, 0.0f, 60.0f, 60.0f);
        }

        // Members are built in the order they are declared, so the clock has to come before the
        // slider: the slider takes its first click time from the clock while it is constructed.
        GuiTest::ScopedWallClock clock { t0 };
        TestSlider slider;
    };
}

//==============================================================================
TEST_F (SliderFixture, APressWithin400MsOfThePreviousTestIsADoubleClick)
{
    struct Case
    {
        juce::int64 gap;
        bool isDouble;
    };
    const Case cases[] { { 0, true }, { 399, true }, { 400, true }, { 401, false }, { 5000, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("gap " + juce::String (c.gap) + " ms");
        // Ten seconds between cases keep the first press of one case from pairing with the last
        // press of the case before.
        clock.advance (10'000);
        const auto previous = clock.get();
        EXPECT_FALSE (slider.isDoubleClick (pressAt (slider, previous)));

        clock.advance (c.gap);
        // The limit is inclusive: 400 ms still makes a double click and 401 ms does not. The call
        // before this one stored the time that the gap is measured from.
        EXPECT_EQ (slider.isDoubleClick (pressAt (slider, previous + c.gap)), c.isDouble);
        EXPECT_EQ (slider.doubleClickSeen, c.isDouble);
    }
}

TEST_F (SliderFixture, TheDoubleClickTestRecordsTheWallClockNotTheEventTime)
{
    // The first press within 400 ms of construction already counts.
    EXPECT_TRUE (slider.isDoubleClick (pressAt (slider, t0 + 400)));

    // An event stamped long ago, tested now: the next press is measured from now.
    clock.set (t0 + 20'000);
    // This call also stores the clock's time. Had it stored the event's stamp of t0 + 1'000
    // instead, the next press at t0 + 20'400 would come far more than 400 ms later and would not
    // count.
    EXPECT_FALSE (slider.isDoubleClick (pressAt (slider, t0 + 1'000)));
    EXPECT_EQ (slider.lastClickTime, t0 + 20'000);
    EXPECT_TRUE (slider.isDoubleClick (pressAt (slider, t0 + 20'400)));
}

TEST_F (SliderFixture, APressOpensAGestureAndADoubleClickPressOpensNone)
{
    GestureCounter gestures (slider);

    // The clock is moved along with the event because a press stores the clock's time. One second
    // after construction is also late enough not to count as a double click.
    clock.set (t0 + 1'000);
    slider.mouseDown (pressAt (slider, t0 + 1'000));
    slider.mouseUp (pressAt (slider, t0 + 1'050));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    clock.set (t0 + 1'300);
    slider.mouseDown (pressAt (slider, t0 + 1'300)); // 300 ms after the previous press
    slider.mouseUp (pressAt (slider, t0 + 1'350));
    // The counts stay at 1: the second press is taken as part of a double click, and its release
    // must not close a gesture that was never opened.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

//==============================================================================
TEST_F (SliderFixture, ATypedValueIsSetInOneGesture)
{
    GestureCounter gestures (slider);
    // The text is set silently and the callback is then called by hand, so the change is handled
    // exactly once, as if the user had finished typing.
    slider.textBox.setText ("-6", juce::dontSendNotification);
    slider.labelTextChanged (&slider.textBox);

    EXPECT_DOUBLE_EQ (slider.getValue(), -6.0);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // The box is rewritten in the slider's own format and does not keep the bare "-6" that was
    // typed.
    EXPECT_EQ (slider.textBox.getText(), slider.getTextFromValue (-6.0));
}

TEST_F (SliderFixture, RefusedOrUnchangedTextChangesNothingAndRestoresTheBox)
{
    slider.setValue (3.5, juce::dontSendNotification);
    const auto shown = slider.getTextFromValue (3.5);

    // "3.5" is a valid number but equals the present value, so it must not open a gesture either.
    // If "1e3" were read as 1 or as 1000, the value would move to 1 or to the end at 24 and the
    // check would fail.
    for (const auto* typed : { "abc", "1e3", "3.5", "3,5", "--2" })
    {
        SCOPED_TRACE (typed);
        GestureCounter gestures (slider);
        slider.textBox.setText (typed, juce::dontSendNotification);
        slider.labelTextChanged (&slider.textBox);

        EXPECT_DOUBLE_EQ (slider.getValue(), 3.5);
        EXPECT_EQ (gestures.begins, 0);
        EXPECT_EQ (gestures.ends, 0);
        EXPECT_EQ (slider.textBox.getText(), shown);
    }
}

TEST_F (SliderFixture, AValueFunctionGivingNoFiniteNumberLeavesTheValue)
{
    slider.setValue (3.5, juce::dontSendNotification);

    // Limiting to the range is not enough here: infinity would become 24, a value nobody typed,
    // and NaN would pass through comparisons. The value has to be refused before either can
    // happen.
    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity() })
    {
        GestureCounter gestures (slider);
        // This function replaces the slider's own parsing, so the text typed below has no
        // influence on the result.
        slider.valueFromTextFunction = [bad] (const juce::String&)
        { return bad; };
        slider.textBox.setText ("whatever", juce::dontSendNotification);
        slider.labelTextChanged (&slider.textBox);

        EXPECT_DOUBLE_EQ (slider.getValue(), 3.5);
        EXPECT_EQ (gestures.begins, 0);
        EXPECT_EQ (slider.textBox.getText(), slider.getTextFromValue (3.5));
    }
}

TEST (MySliderBound, TypingNanIntoAParameterBoundBoxNeverReachesTheParameter)
{
    // A parameter's own text function reads "nan" as a number (and "inf" as the range's end).
    ProcessorFixture fixture;
    auto& state = fixture.processor->valueTreeState;
    auto* master = state.getParameter (ParameterIDs::MASTER_ID);
    // The host interface takes values from 0 to 1, so the 2.0 is converted first.
    master->setValueNotifyingHost (master->convertTo0to1 (2.0f));

    // The slider is declared after the processor fixture and is therefore destroyed first, while
    // the parameter it is attached to still exists.
    TestSlider slider;
    slider.attachToParameter (&state, ParameterIDs::MASTER_ID);
    // The recorder starts after the set-up, so writing 2.0 and attaching the slider are not
    // counted. It spans all the typed texts, and the totals at the end cover the whole loop.
    GestureRecorder recorder (*master);

    for (const auto* typed : { "nan", "NaN", "-nan" })
    {
        SCOPED_TRACE (typed);
        slider.textBox.setText (typed, juce::dontSendNotification);
        slider.labelTextChanged (&slider.textBox);

        EXPECT_FLOAT_EQ (state.getRawParameterValue (ParameterIDs::MASTER_ID)->load(), 2.0f);
        EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
        EXPECT_EQ (slider.textBox.getText(), slider.getTextFromValue (2.0));
    }

    EXPECT_EQ (recorder.begins, 0);
    EXPECT_EQ (recorder.values, 0);
}

//==============================================================================
TEST_F (SliderFixture, OneWheelUnitMovesAProportionOfTheTravelAndOpensAGestureUntilExit)
{
    GestureCounter gestures (slider);
    slider.mouseWheelMove (hoverAt (slider, t0 + 1'000), wheel (1.0f));

    // One wheel unit moves 15 % of the range: 0.15 * 48 = 7.2. The tolerance leaves room for float
    // rounding.
    EXPECT_NEAR (slider.getValue(), 0.15 * 48.0, 1.0e-4);
    EXPECT_EQ (gestures.begins, 1);

    slider.mouseWheelMove (hoverAt (slider, t0 + 1'010), wheel (-0.5f));
    // Half a unit back takes 3.6 from 7.2 and leaves 3.6. The turn in direction continues the open
    // gesture instead of starting another.
    EXPECT_NEAR (slider.getValue(), 0.075 * 48.0, 1.0e-4);
    EXPECT_EQ (gestures.ends, 0);

    // A wheel has no release event, so the pointer leaving the slider is what closes the gesture.
    slider.mouseExit (hoverAt (slider, t0 + 1'020));
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (SliderFixture, WheelRules)
{
    // One wheel event and its outcome: the value before it, the movement, the modifiers held and
    // the value expected after it.
    struct Case
    {
        const char* what;
        double start;
        juce::MouseWheelDetails details;
        juce::ModifierKeys mods;
        double expected;
    };

    const auto held = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // A full unit is 7.2, which explains most results: 20 + 7.2 stops at 24, and the fine factor
    // of 0.1 gives 0.72. The tiny step would be 0.000072, less than the interval, and is raised to
    // 0.01 so that a slow wheel still has an effect.
    const Case cases[] {
        { "horizontal movement counts against x when it is the larger", 0.0, wheel (0.1f, 1.0f), {}, -7.2 },
        { "a reversed wheel turns the other way", 0.0, wheel (1.0f, 0.0f, true), {}, -7.2 },
        { "a step below the interval still moves one interval", 0.0, wheel (0.00001f), {}, 0.01 },
        { "at the top the wheel does nothing more", 24.0, wheel (1.0f), {}, 24.0 },
        { "near the top the wheel stops at the end", 20.0, wheel (1.0f), {}, 24.0 },
        { "a held mouse button blocks the wheel", 0.0, wheel (1.0f), held, 0.0 },
        { "shift scales the step by the fine factor", 0.0, wheel (1.0f), shift, 0.72 },
    };

    slider.fineWheelFactor = 0.1f;
    juce::int64 time = t0 + 1'000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        slider.setValue (c.start, juce::dontSendNotification);
        // The time moves on by 10 ms for each case. With an unchanged stamp the slider would take
        // the event for a repeat and ignore it.
        slider.mouseWheelMove (hoverAt (slider, time += 10, c.mods), c.details);
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-4);
    }
}

TEST_F (SliderFixture, AWheelEventDeliveredTwiceMovesOnce)
{
    GestureCounter gestures (slider);
    const auto e = hoverAt (slider, t0 + 2'000);
    slider.mouseWheelMove (e, wheel (0.1f));
    slider.mouseWheelMove (e, wheel (0.1f));

    // One step of 0.1 gives 0.1 * 7.2 = 0.72. Handling the repeated event as well would give 1.44.
    EXPECT_NEAR (slider.getValue(), 0.72, 1.0e-4);
    EXPECT_EQ (slider.lastWheelTime, t0 + 2'000);
}

TEST_F (SliderFixture, AWheelStepThatChangesNothingOpensNoGesture)
{
    GestureCounter gestures (slider);
    slider.setValue (24.0, juce::dontSendNotification);
    slider.mouseWheelMove (hoverAt (slider, t0 + 1'000), wheel (1.0f));

    EXPECT_EQ (gestures.begins, 0);
    // The step is exactly 0 when the value already sits at the end the wheel pushes towards. This
    // is how a move without effect is told apart before a gesture opens.
    EXPECT_FLOAT_EQ (slider.getWheelStep (24.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (slider.getWheelStep (-24.0f, -1.0f), 0.0f);
}

TEST (MySliderBound, AWheelSequenceIsOneHostGestureThatEndsWhenThePointerLeaves)
{
    ProcessorFixture fixture;
    auto& state = fixture.processor->valueTreeState;
    auto* input = state.getParameter (ParameterIDs::INPUT_ID);
    GuiTest::ScopedWallClock clock { t0 };
    TestSlider slider;
    slider.attachToParameter (&state, ParameterIDs::INPUT_ID);
    GestureRecorder recorder (*input);

    // The stamps differ by 1 ms, so the three events count separately and add up to 3 * 0.72 =
    // 2.16.
    for (int i = 0; i < 3; ++i)
        slider.mouseWheelMove (hoverAt (slider, t0 + 1'000 + i), wheel (0.1f));

    // The slider moves at once; the parameter hears of it when the loop runs.
    EXPECT_NEAR (slider.getValue(), 3 * 0.72, 1.0e-4);
    EXPECT_EQ (recorder.values, 0);
    // Everything after this needs the parameter to have received the value, so a failing message
    // loop ends the test here.
    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_NEAR (state.getRawParameterValue (ParameterIDs::INPUT_ID)->load(), 3 * 0.72, 1.0e-4);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 0);

    slider.mouseExit (hoverAt (slider, t0 + 1'100));
    // The host sees one begin and one end for the whole sequence, so the three steps form a single
    // change for automation.
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_FALSE (slider.inGesture);
}

//==============================================================================
TEST_F (SliderFixture, HoverShowsTheValueBoxAndLightsTheLinkedHandle)
{
    TestHandle handle;
    slider.linkedHandle = &handle;

    slider.mouseEnter (hoverAt (slider, t0));
    EXPECT_TRUE (slider.textBox.isVisible());
    EXPECT_FLOAT_EQ (handle.alpha, 1.0f);
    EXPECT_TRUE (handle.label.isVisible());

    // Set by hand, without a drag, to show that leaving the slider clears it.
    slider.dragMoved = true;
    slider.mouseExit (hoverAt (slider, t0));
    EXPECT_FALSE (slider.textBox.isVisible());
    EXPECT_FALSE (slider.dragMoved);
    // 0.4 is the handle's dim state and 1.0 its lit one. Leaving has to undo everything that
    // entering did to the handle as well as to the box.
    EXPECT_FLOAT_EQ (handle.alpha, 0.4f);
    EXPECT_FALSE (handle.label.isVisible());
}

TEST_F (SliderFixture, HoverLeavesAHandleOfAClosedGraphDimAndABoxWithoutHoverHidden)
{
    TestHandle handle;
    // Hovering must not light a handle whose graph is closed, although the slider is still linked
    // to it.
    handle.graphHidden = true;
    slider.linkedHandle = &handle;
    slider.textBox.showOnHover = false;

    slider.mouseEnter (hoverAt (slider, t0));
    EXPECT_FALSE (slider.textBox.isVisible());
    EXPECT_FLOAT_EQ (handle.alpha, 0.4f);
    EXPECT_FALSE (handle.label.isVisible());
}

TEST_F (SliderFixture, ADoubleClickOpensTheValueBoxForTyping)
{
    slider.mouseDoubleClick (pressAt (slider, t0));
    auto* editor = slider.textBox.getCurrentTextEditor();
    // The checks below use the editor's pointer, so the test stops here if the double click opened
    // none.
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (slider.textBox.isVisible());
    EXPECT_NE (dynamic_cast<SliderTextBoxEditor*> (editor), nullptr);
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centredTop));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), lightColour);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), darkColour);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), blueTranslucentColour);

    // Its menu is drawn with the slider's own scale.
    auto* popupLook = dynamic_cast<RightClickTextEditorPopup_LAF*> (&editor->getLookAndFeel());
    ASSERT_NE (popupLook, nullptr);
    // The menu's look holds the address of the slider's scale, not a copy, so it reads later
    // changes of the scale too. The slider has to outlive it.
    EXPECT_EQ (popupLook->scaleSource, &slider.scale);
    // True discards the editor's contents, so closing it does not count as typing a value.
    slider.textBox.hideEditor (true);
}

TEST_F (SliderFixture, ADoubleClickOnABoxWithoutHoverOpensNothing)
{
    slider.textBox.showOnHover = false;
    slider.mouseDoubleClick (pressAt (slider, t0));
    EXPECT_EQ (slider.textBox.getCurrentTextEditor(), nullptr);
    EXPECT_FALSE (slider.textBox.isVisible());
}

TEST_F (SliderFixture, ClosingTheEditorHidesTheBoxOnlyWhenThePointerIsOutside)
{
    TestHandle handle;
    slider.linkedHandle = &handle;
    // The callback needs an editor to refer to, but the label has none open, so a separate one is
    // passed.
    juce::TextEditor editor;
    GuiTest::ScopedPointerPosition pointer ({ 30, 30 });

    slider.mouseEnter (hoverAt (slider, t0));
    slider.editorHidden (&slider.textBox, editor);
    EXPECT_TRUE (slider.textBox.isVisible());
    EXPECT_FLOAT_EQ (handle.alpha, 1.0f);

    // x = 300 lies outside the slider's width of 60. The pointer's position alone decides here, as
    // no mouseExit is sent.
    pointer.moveTo ({ 300, 30 });
    slider.editorHidden (&slider.textBox, editor);
    EXPECT_FALSE (slider.textBox.isVisible());
    EXPECT_FLOAT_EQ (handle.alpha, 0.4f);
    EXPECT_FALSE (handle.label.isVisible());
}

//==============================================================================
TEST_F (SliderFixture, AFreshSliderHasItsDragStateAtZero)
{
    EXPECT_EQ (slider.startValue, 0.0f);
    EXPECT_EQ (slider.anchorX, 0.0f);
    EXPECT_EQ (slider.anchorY, 0.0f);
    EXPECT_EQ (slider.lastX, 0.0f);
    EXPECT_EQ (slider.lastY, 0.0f);
    EXPECT_EQ (slider.resetValue, 0.0f);
    EXPECT_FALSE (slider.inGesture);
    // Construction counts as a click at t0, which is why a first press within 400 ms of it is
    // already a double click.
    EXPECT_EQ (slider.lastClickTime, t0);
}

TEST_F (SliderFixture, ShiftOrAltInTheMiddleOfADragReanchorsIt)
{
    slider.setValue (5.0, juce::dontSendNotification);
    // These values imitate a drag that began at (10, 100) with the value 1 and has reached (20,
    // 60) with the value 5.
    slider.startValue = 1.0f;
    slider.anchorY = 100.0f;
    slider.anchorX = 10.0f;
    slider.lastY = 60.0f;
    slider.lastX = 20.0f;

    slider.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (slider.fineMode);
    // The anchor moves to the last pointer position and the start value to the present 5.
    // Otherwise the fine factor would also apply to the 40 units already dragged, and the value
    // would jump.
    EXPECT_FLOAT_EQ (slider.anchorY, 60.0f);
    EXPECT_FLOAT_EQ (slider.anchorX, 20.0f);
    EXPECT_FLOAT_EQ (slider.startValue, 5.0f);

    // Nothing changed: no re-anchoring.
    slider.lastY = 40.0f;
    slider.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ (slider.anchorY, 60.0f);

    slider.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier));
    EXPECT_TRUE (slider.altMode);
    // Adding alt while shift stays down is a change too, so the anchor now takes the lastY of 40
    // that the repeated shift call left unused.
    EXPECT_FLOAT_EQ (slider.anchorY, 40.0f);

    slider.modifierKeysChanged ({});
    EXPECT_FALSE (slider.fineMode);
    EXPECT_FALSE (slider.altMode);
}

TEST_F (SliderFixture, TheLabelsAlphaLeavesTheValueBox)
{
    slider.setLabelsAlpha (0.5f);
    // Component alpha is kept in 8 bits.
    EXPECT_NEAR (slider.descLabel.getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_NEAR (slider.minLabel.getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_NEAR (slider.maxLabel.getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ (slider.textBox.getAlpha(), 1.0f);
}

TEST_F (SliderFixture, TheLabelsStartWithTheirFontsAndColoursAndNoParent)
{
    EXPECT_FLOAT_EQ (slider.textBox.getFont().getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (slider.descLabel.getFont().getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (slider.minLabel.getFont().getHeight(), 10.0f);
    EXPECT_EQ (slider.textBox.findColour (juce::Label::backgroundColourId), lightColour);
    EXPECT_EQ (slider.textBox.findColour (juce::Label::outlineColourId), juce::Colour (0xff000000));
    EXPECT_EQ (slider.descLabel.findColour (juce::Label::textColourId), lightColour);
    EXPECT_EQ (slider.maxLabel.findColour (juce::Label::textColourId), juce::Colour (0xffa4a68d));
    EXPECT_TRUE (slider.textBox.isAlwaysOnTop());
    EXPECT_TRUE (slider.textBox.isOpaque());
    EXPECT_EQ (slider.minLabel.owner, &slider);
    EXPECT_EQ (slider.textBox.scaleSource, &slider.scale);

    for (juce::Component* c : { (juce::Component*) &slider.textBox, (juce::Component*) &slider.descLabel,
                                (juce::Component*) &slider.minLabel, (juce::Component*) &slider.maxLabel })
        EXPECT_EQ (c->getParentComponent(), nullptr);
}

//==============================================================================
TEST_F (SliderFixture, AnEndLabelSetsItsValueInOneGestureOnlyWhenAskedTo)
{
    GestureCounter gestures (slider);
    slider.maxLabel.clickValue = 24.0;

    slider.maxLabel.mouseDown (pressAt (slider.maxLabel, t0));
    // Having a clickValue is not enough: until clickToSet is on, a press on the label leaves the
    // slider alone.
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (gestures.begins, 0);

    slider.maxLabel.clickToSet = true;
    slider.maxLabel.mouseDown (pressAt (slider.maxLabel, t0));
    EXPECT_DOUBLE_EQ (slider.getValue(), 24.0);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST (SliderDescLabel, AReleaseInsideTheTitleSwitchesItsButton)
{
    SliderDescLabel title;
    title.setSize (80, 20);
    juce::ToggleButton button;
    int clicks = 0;
    // Counting onClick as well as the state shows that a release acts like a real click on the
    // button, with its callback, and not just as a change of state.
    button.onClick = [&clicks]
    { ++clicks; };
    title.toggleTarget = &button;

    title.mouseUp (GuiTest::makeMouseEvent (title, 10.0f, 10.0f));
    EXPECT_FALSE (button.getToggleState()) << "togglesOnClick is clear";

    title.togglesOnClick = true;
    struct Case
    {
        float x, y;
        bool toggles;
    };
    // The bounds include the left and top edges but not the right and bottom ones: in a title of
    // 80 x 20, x = 79 is inside and x = 80 is outside.
    const Case cases[] { { 0.0f, 0.0f, true }, { 79.0f, 19.0f, true }, { 80.0f, 10.0f, false }, { 10.0f, -1.0f, false }, { -5.0f, 10.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("release at " + juce::String (c.x) + ", " + juce::String (c.y));
        const auto before = button.getToggleState();
        const auto clicksBefore = clicks;
        title.mouseUp (GuiTest::makeMouseEvent (title, c.x, c.y));
        // The button keeps its state from case to case, so the expectation is relative to the
        // state just before the release.
        EXPECT_EQ (button.getToggleState(), c.toggles ? ! before : before);
        EXPECT_EQ (clicks, clicksBefore + (c.toggles ? 1 : 0));
    }
}

//==============================================================================
namespace
{
    struct MenuItem
    {
        int id;
        juce::String text;
        bool enabled, separator;
        // Needed to compare whole menus as vectors, which checks the order and number of the items
        // along with their contents.
        bool operator== (const MenuItem& o) const { return id == o.id && text == o.text && enabled == o.enabled && separator == o.separator; }
    };

    // Lets the editor fill an empty menu and flattens it into plain items, so no menu has to be
    // shown on screen. The nullptr means that no mouse event triggered it.
    std::vector<MenuItem> menuOf (SliderTextBoxEditor& editor)
    {
        juce::PopupMenu menu;
        editor.addPopupMenuItems (menu, nullptr);
        std::vector<MenuItem> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isSeparator });
        }

        return items;
    }

    std::vector<MenuItem> expectedMenu (bool cut, bool copy, bool writable)
    {
        // The numbers are the values of JUCE's standard command IDs, written out so that the test
        // notices a change of ID. The separator has ID 0 and no text but counts as enabled.
        return { { 4099, "Cut", cut, false }, { 4100, "Copy", copy, false }, { 4101, "Paste", writable, false }, { 4098, "Delete", writable, false }, { 0, "", true, true }, { 4102, "Select All", true, false } };
    }
}

TEST (SliderTextBoxEditor, TheMenuHoldsTheEditingCommandsInOrderWithTheirStates)
{
    float scale = 1.0f;
    juce::Component parent;
    SliderTextBoxEditor editor ("box", &scale);
    parent.addAndMakeVisible (editor);

    EXPECT_EQ (menuOf (editor), expectedMenu (false, false, true)) << "empty";

    editor.setText ("-6.00 dB", false);
    // Cut is available without a selection because it takes the whole text, whereas copy needs
    // something selected.
    EXPECT_EQ (menuOf (editor), expectedMenu (true, false, true)) << "text, no selection";

    editor.setHighlightedRegion ({ 0, 2 });
    EXPECT_EQ (menuOf (editor), expectedMenu (true, true, true)) << "selection";

    editor.setReadOnly (true);
    EXPECT_EQ (menuOf (editor), expectedMenu (false, true, false)) << "read-only";

    // Made writable again so that only the disabled parent can cause the next result. A component
    // counts as disabled when its parent is. The selection is still there, so copy stays
    // available.
    editor.setReadOnly (false);
    parent.setEnabled (false);
    EXPECT_EQ (menuOf (editor), expectedMenu (false, true, false)) << "parent disabled";
}

TEST (SliderTextBoxEditor, DeleteDropsOnlyTheSelectionAndSelectAllSelectsEverything)
{
    float scale = 1.0f;
    SliderTextBoxEditor editor ("box", &scale);
    editor.setText ("-6.00 dB", false);
    // Characters 5 to 7 are the " dB" at the end. Deleting them leaves the five characters of
    // "-6.00", hence the range 0 to 5 after selecting all.
    editor.setHighlightedRegion ({ 5, 8 });

    editor.performPopupMenuAction (juce::StandardApplicationCommandIDs::del);
    EXPECT_EQ (editor.getText(), "-6.00");

    editor.performPopupMenuAction (juce::StandardApplicationCommandIDs::selectAll);
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 5));
}

TEST (SliderTextBoxEditor, CutTakesTheWholeTextToTheClipboardUnderDisplay)
{
    // The system clipboard needs a display, so the test is skipped on machines without one.
    QORWREN_SKIP_WITHOUT_DISPLAY();
    float scale = 1.0f;
    SliderTextBoxEditor editor ("box", &scale);
    editor.setText ("-6.00 dB", false);
    editor.setHighlightedRegion ({ 0, 2 });

    editor.performPopupMenuAction (juce::StandardApplicationCommandIDs::cut);
    // Only "-6" is selected, yet cut empties the editor and puts the full text on the clipboard.
    EXPECT_TRUE (editor.isEmpty());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "-6.00 dB");

    editor.setText ("12", false);
    editor.setHighlightedRegion ({ 0, 1 });
    editor.performPopupMenuAction (juce::StandardApplicationCommandIDs::copy);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "1");

    // An empty region places the caret at the end. Pasting the copied "1" there turns "12" into
    // "121" without replacing anything.
    editor.setHighlightedRegion ({ 2, 2 });
    editor.performPopupMenuAction (juce::StandardApplicationCommandIDs::paste);
    EXPECT_EQ (editor.getText(), "121");
}

//==============================================================================
TEST_F (SliderFixture, AValueTypedIntoTheLinkedHandlesLabelGoesThroughTheSlider)
{
    TestHandle handle;
    // The link is set in both directions: the handle passes typed text on through control, and the
    // slider reaches the handle through linkedHandle.
    handle.control = &slider;
    slider.linkedHandle = &handle;
    GestureCounter gestures (slider);

    handle.label.setText ("-6", juce::dontSendNotification);
    handle.labelTextChanged (&handle.label);
    EXPECT_DOUBLE_EQ (slider.getValue(), -6.0);
    EXPECT_EQ (handle.label.getText(), slider.getTextFromValue (-6.0));

    handle.label.setText ("six", juce::dontSendNotification);
    handle.labelTextChanged (&handle.label);
    EXPECT_DOUBLE_EQ (slider.getValue(), -6.0);
    EXPECT_EQ (handle.label.getText(), slider.getTextFromValue (-6.0));
    // Still 1 after both entries: the refused "six" restored the label without opening a gesture.
    EXPECT_EQ (gestures.begins, 1);
}

TEST_F (SliderFixture, ClosingTheHandlesEditorKeepsItsLabelWhileThePointerIsOverTheHandle)
{
    TestHandle handle;
    handle.control = &slider;
    handle.setBounds (100, 0, 40, 40);
    handle.alpha = 1.0f;
    handle.label.setVisible (true);
    slider.textBox.setVisible (true);
    juce::TextEditor editor;

    // The handle covers x from 100 to 140 and y from 0 to 40, so (120, 20) lies on it.
    GuiTest::ScopedPointerPosition pointer ({ 120, 20 });
    handle.editorHidden (&handle.label, editor);
    EXPECT_TRUE (handle.label.isVisible());

    // (20, 20) is off the handle but still within the slider's bounds. Only the handle counts
    // here, so its label is hidden and so is the slider's value box, which it reaches through
    // control.
    pointer.moveTo ({ 20, 20 });
    handle.editorHidden (&handle.label, editor);
    EXPECT_FALSE (handle.label.isVisible());
    EXPECT_FALSE (slider.textBox.isVisible());
    EXPECT_FLOAT_EQ (handle.alpha, 0.4f);
}
