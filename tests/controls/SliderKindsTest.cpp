/*
 * Checks the mouse handling, layout and host gestures of the knob and fader types. Helper methods
 * build press, drag and release events from a settable clock and hand them straight to the slider,
 * and a test then compares the value with one worked out from the pixel distance. A press has to
 * come before its drags, because they are measured from the position it stored. The last test
 * repeats the gesture counting with a real processor and sliders bound to its parameters.
 */
#include "controls/SliderTestSupport.h"
#include "gui/GuiTestSupport.h"

#include "controls/GuiScale.h"
#include "controls/SliderKinds.h"
#include "graph/QorHandle.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <memory>

namespace
{

    const juce::ModifierKeys noKeys;
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
    const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };

    // Presses, drags and releases with times far enough apart that no press is a double click,
    // and gesture callbacks that count.
    struct SliderKinds : ::testing::Test
    {
        void SetUp() override { clock.advance (1000); }

        // Replaces both callbacks, which a bound slider needs for telling the host about gestures.
        // Use it on sliders that are not attached to a parameter.
        void watchGestures (MySlider& s)
        {
            s.onGestureBegin = [this]
            { ++begins; };
            s.onGestureEnd = [this]
            { ++ends; };
        }

        void press (MySlider& s, float x, float y, juce::ModifierKeys mods = {})
        {
            clock.advance (1000);
            // Kept for dragTo, which reports it as the down position, and for release, which
            // happens at this point wherever the drag went.
            pressPosition = { x, y };
            GuiTest::MouseEventSpec fields;
            fields.position = pressPosition;
            fields.modifiers = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
            fields.timeMillis = clock.get();
            // Calls the handler directly, so hitTest is not asked and the position may lie outside
            // the component, such as y = 300 on a knob of 70 pixels.
            s.mouseDown (GuiTest::makeMouseEvent (s, fields));
        }

        void dragTo (MySlider& s, float x, float y, juce::ModifierKeys mods = {})
        {
            GuiTest::MouseEventSpec fields;
            fields.position = { x, y };
            fields.modifiers = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
            fields.timeMillis = clock.get();
            // Marks the event as a real movement. Without this flag the slider ignores the drag
            // even if the position differs from the press.
            fields.wasDragged = true;
            fields.downPosition = pressPosition;
            s.mouseDrag (GuiTest::makeMouseEvent (s, fields));
        }

        void release (MySlider& s)
        {
            s.mouseUp (GuiTest::makeMouseEvent (s, pressPosition.x, pressPosition.y, {}, clock.get()));
        }

        GuiTest::ScopedWallClock clock;
        // Fixes the scale at 1, so the pixel numbers in the tests hold. Tests that need another
        // scale nest a second one.
        GuiTest::ScopedGuiScale guiScale { 1.0f };
        juce::Point<float> pressPosition;
        int begins = 0, ends = 0;

        // The sliders are locals of the test bodies and hold pointers to these looks. As fixture
        // members the looks outlive them.
        RotarySlider_LAF knobLook;
        RatioSlider_LAF ratioLook;
    };

    // The range gets no interval, so a drag can land on any fraction. It is set before the value,
    // which would otherwise be limited to the old range.
    void makeKnob (MySlider& s, double minimum, double maximum, double value, int size = 70)
    {
        s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.setRange (minimum, maximum);
        s.setValue (value, juce::dontSendNotification);
        s.setSize (size, size);
    }

    // Counts the host gestures of one parameter.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? starts : endings); }
        int starts = 0, endings = 0;
    };
}

TEST_F (SliderKinds, KnobsTakePressesOnlyInsideTheirCircle)
{
    RotarySlider rotary (&knobLook);
    RatioSlider ratio (&ratioLook);
    MasterSlider master;
    struct Point
    {
        int x, y;
        bool hits;
    };
    // For a size of 70 the circle has radius 35 around (35, 35), with the edge itself outside.
    // (35, 1) is 34 away and hits, while (35, 0) is exactly 35 away and misses. On the diagonal,
    // (59, 59) is about 33.9 away and (60, 60) about 35.4.
    const Point points[] { { 35, 35, true }, { 35, 1, true }, { 69, 35, true }, { 35, 0, false }, { 2, 2, false }, { 60, 60, false }, { 59, 59, true } };

    for (auto* knob : std::initializer_list<MySlider*> { &rotary, &ratio, &master })
    {
        knob->setSize (70, 70);
        for (const auto& p : points)
        {
            SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
            EXPECT_EQ (knob->hitTest (p.x, p.y), p.hits);
        }

        // With no size there is no circle, so not even its centre may count as a hit.
        knob->setSize (0, 0);
        EXPECT_FALSE (knob->hitTest (0, 0));
    }
}

TEST_F (SliderKinds, KnobDragCovers250PixelsAnd2500WithTheFineFactor)
{
    RotarySlider rotary (&knobLook);
    MasterSlider master;

    for (auto* knob : std::initializer_list<MySlider*> { &rotary, &master })
    {
        makeKnob (*knob, 0.0, 1.0, 0.0);
        knob->fineDragFactor = 0.1f;

        press (*knob, 35.0f, 300.0f);
        // 300 to 175 is 125 pixels up, half of the 250 that cover the range.
        dragTo (*knob, 35.0f, 175.0f);
        EXPECT_NEAR (knob->getValue(), 0.5, 1e-6);
        dragTo (*knob, 35.0f, 50.0f);
        EXPECT_NEAR (knob->getValue(), 1.0, 1e-6);
        dragTo (*knob, 35.0f, 0.0f);
        EXPECT_NEAR (knob->getValue(), 1.0, 1e-6);
        dragTo (*knob, 35.0f, 100.0f);
        // 200 pixels above the press give 200 / 250 = 0.8. The distance counts from the press, so
        // the 50 pixels spent beyond the maximum before this do not shift the result.
        EXPECT_NEAR (knob->getValue(), 0.8, 1e-6);
        release (*knob);

        knob->setValue (0.0);
        press (*knob, 35.0f, 3000.0f, shift);
        // The fine factor 0.1 stretches the range over 2500 pixels: 1250 pixels up count as 125,
        // which is again 0.5.
        dragTo (*knob, 35.0f, 1750.0f, shift);
        EXPECT_NEAR (knob->getValue(), 0.5, 1e-5);
        dragTo (*knob, 35.0f, 500.0f, shift);
        EXPECT_NEAR (knob->getValue(), 1.0, 1e-5);
        release (*knob);

        // A drag event without movement since the press, or on a knob of no size, changes nothing.
        knob->setValue (0.5);
        press (*knob, 35.0f, 100.0f);
        GuiTest::MouseEventSpec still;
        still.position = { 35.0f, 40.0f };
        knob->mouseDrag (GuiTest::makeMouseEvent (*knob, still));
        EXPECT_EQ (knob->getValue(), 0.5);
        knob->setSize (0, 0);
        // On a knob with a size these 60 pixels would add 60 / 250 = 0.24.
        dragTo (*knob, 35.0f, 40.0f);
        EXPECT_EQ (knob->getValue(), 0.5);
        release (*knob);
    }
}

TEST_F (SliderKinds, CtrlClickResetsInOneGestureAndIgnoresTheDragThatFollows)
{
    RotarySlider rotary (&knobLook);
    RatioSlider ratio (&ratioLook);
    MasterSlider master;
    LinearSlider fader (&knobLook);
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 1.0);
    fader.setSize (20, 200);

    for (auto* s : std::initializer_list<MySlider*> { &rotary, &ratio, &master, &fader })
    {
        if (s != &fader)
            makeKnob (*s, 0.0, 1.0, 0.9);

        s->setValue (0.9);
        s->resetValue = 0.25f;
        // The counters belong to the fixture and are shared by all four sliders, so they start
        // again at zero for each one.
        begins = ends = 0;
        watchGestures (*s);

        press (*s, 10.0f, 100.0f, ctrl);
        EXPECT_TRUE (s->resetDone);
        EXPECT_EQ (s->getValue(), 0.25);
        // 100 pixels up would add 0.4 to a knob. While resetDone is set the drag is ignored, and
        // the release clears the flag for the next press.
        dragTo (*s, 10.0f, 0.0f);
        EXPECT_EQ (s->getValue(), 0.25);
        release (*s);

        EXPECT_FALSE (s->resetDone);
        EXPECT_EQ (begins, 1);
        EXPECT_EQ (ends, 1);
    }
}

TEST_F (SliderKinds, FirstDragShowsTheLinkedHandlesLabelWhileTheGraphIsShown)
{
    RotarySlider threshold (&knobLook);
    RatioSlider ratio (&ratioLook);

    for (auto* knob : std::initializer_list<MySlider*> { &threshold, &ratio })
    {
        makeKnob (*knob, 0.0, 9.9, 1.0);
        for (auto hidden : { false, true })
        {
            SliderTest::TestHandle handle;
            handle.graphHidden = hidden;
            knob->linkedHandle = &handle;

            press (*knob, 35.0f, 100.0f);
            // Five pixels are enough: the first drag event after the press is what shows the
            // label, not the press itself.
            dragTo (*knob, 35.0f, 95.0f);
            EXPECT_EQ (handle.label.isVisible(), ! hidden);
            // Only the ratio knob lights the handle itself; the hover lights the others.
            EXPECT_EQ (handle.alpha, knob == &ratio && ! hidden ? 1.0f : QorHandle::idleAlpha);
            release (*knob);
            // The handle is local to this pass, so the knob must drop its pointer before the
            // handle is destroyed.
            knob->linkedHandle = nullptr;
        }
    }
}

TEST_F (SliderKinds, RatioDragStopsAtTheInfiniteRatioUnlessAltIsHeldOrItStartsBeyond)
{
    RatioSlider ratio (&ratioLook);
    makeKnob (ratio, 0.0, 9.9, 1.0);

    press (ratio, 35.0f, 500.0f);
    dragTo (ratio, 35.0f, 0.0f);
    // 500 pixels are twice the full range, so without the stop the value would be 9.9. The stop
    // holds it at exactly 8.0.
    EXPECT_EQ (ratio.getValue(), 8.0);
    dragTo (ratio, 35.0f, -200.0f);
    EXPECT_EQ (ratio.getValue(), 8.0);
    release (ratio);

    press (ratio, 35.0f, 500.0f, alt);
    dragTo (ratio, 35.0f, 475.0f, alt);
    // Starts from the 8.0 left by the drag before. 25 pixels are 0.1 of the range, so Alt lets the
    // value pass the stop and reach 8.99.
    EXPECT_NEAR (ratio.getValue(), 8.0 + 0.1 * 9.9, 1e-4);
    release (ratio);

    // Starting beyond the infinite ratio, the drag passes it both ways...
    ratio.setValue (8.5);
    press (ratio, 35.0f, 500.0f);
    dragTo (ratio, 35.0f, 490.0f);
    // 10 pixels are 0.04 of 9.9, so 8.5 becomes 8.896. The way down to y = 600 then gives 8.5 -
    // 3.96 = 4.54, below the stop.
    EXPECT_NEAR (ratio.getValue(), 8.5 + 0.04 * 9.9, 1e-4);
    dragTo (ratio, 35.0f, 600.0f);
    EXPECT_NEAR (ratio.getValue(), 8.5 - 0.4 * 9.9, 1e-4);
    // ...and once below it, stops there again.
    dragTo (ratio, 35.0f, 400.0f);
    // y = 400 is 100 pixels above the press, which would reach the end at 9.9. Having been below 8
    // during this drag, the value is held there again.
    EXPECT_EQ (ratio.getValue(), 8.0);
    release (ratio);
}

TEST_F (SliderKinds, RatioClickBandJumpsToThePressedAngleAndReversesTheDrag)
{
    RatioSlider ratio (&ratioLook);
    makeKnob (ratio, 0.0, 9.9, 1.0);
    // The look builds its click band when it first draws the knob.
    GuiTest::paintComponent (ratio);
    // The radius is 27 + 4 = 31. The angle 2.6 pi, clockwise from the top, is a full turn plus 108
    // degrees, so the point is about (64.5, 44.6), to the right and slightly below the centre.
    const auto r = (70.0f - 16.0f) / 2.0f + 4.0f;
    const auto onBand = juce::Point<float> (35.0f + r * std::sin (2.6f * pi), 35.0f - r * std::cos (2.6f * pi));

    press (ratio, onBand.x, onBand.y);
    EXPECT_EQ (ratio.dragDirection, -1.0f);
    // The travel starts at 1.2 pi and spans 1.6 pi, so 2.6 pi lies 1.4 / 1.6 = 0.875 along it,
    // about 8.66 on a linear range of 0 to 9.9.
    const auto jumped = ratio.proportionOfLengthToValue ((0.6 * pi + 0.8 * pi) / (1.6 * pi));
    EXPECT_NEAR (ratio.getValue(), jumped, 1e-3);

    // Upward movement lowers the value, and the stop at 8 does not hold it.
    dragTo (ratio, onBand.x, std::round (onBand.y) - 50.0f);
    // The press height of 44.6 is rounded to 45, so the drag to -5 covers 50 whole pixels, or 0.2
    // of the range. The value falls from about 8.66 to 6.68, straight through 8.
    EXPECT_NEAR (ratio.getValue(), jumped - 0.2 * 9.9, 1e-3);
    release (ratio);
    EXPECT_EQ (ratio.dragDirection, 1.0f);

    press (ratio, onBand.x, onBand.y);
    // Leaving the knob has to restore the direction too, even though no release has come.
    ratio.mouseExit (GuiTest::makeMouseEvent (ratio, 100.0f, 100.0f));
    EXPECT_EQ (ratio.dragDirection, 1.0f);

    // A press off the band neither jumps nor reverses.
    ratio.setValue (1.0);
    press (ratio, 35.0f, 35.0f);
    EXPECT_EQ (ratio.getValue(), 1.0);
    EXPECT_EQ (ratio.dragDirection, 1.0f);
    release (ratio);
}

TEST_F (SliderKinds, InfinityLabelSetsTheInfiniteRatioInOneGesture)
{
    RatioSlider ratio (&ratioLook);
    makeKnob (ratio, 0.0, 9.9, 1.0);
    watchGestures (ratio);

    EXPECT_EQ (ratio.infinityLabel.getText(), juce::String::fromUTF8 ("\xe2\x88\x9e"));
    EXPECT_EQ (ratio.infinityLabel.findColour (juce::Label::textColourId), juce::Colour (0xffff6528));
    EXPECT_FALSE (ratio.infinityLabel.isEditable());

    // The event goes to the label and not to the knob. One press is the complete gesture, so begin
    // and end are both counted before any release.
    ratio.infinityLabel.mouseDown (GuiTest::makeMouseEvent (ratio.infinityLabel, 5.0f, 5.0f, {}, clock.get()));
    EXPECT_EQ (ratio.getValue(), 8.0);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
}

TEST_F (SliderKinds, InfinityLabelSitsAtTheKnobsRightEdgeWithAWidthByScale)
{
    struct Case
    {
        float scale;
        int width;
    };
    // The width is not a plain multiple of the scale: 0.5 gives 14 while 1.0 gives 19, and it even
    // drops from 17 at 0.85 to 16 at 0.885. The cases lie close together there for that reason.
    const Case cases[] { { 0.5f, 14 }, { 0.6f, 15 }, { 0.7f, 15 }, { 0.78f, 16 }, { 0.85f, 17 }, { 0.885f, 16 }, { 1.0f, 19 }, { 2.0f, 38 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        GuiTest::ScopedGuiScale scoped (c.scale);
        // Built and laid out while this pass's scale is in force, since the label gets its width
        // during layout.
        RatioSlider ratio (&ratioLook);
        ratio.setBoundsScaled (100.0f, 50.0f, 70.0f * c.scale, 70.0f * c.scale);
        EXPECT_EQ (ratio.infinityLabel.getWidth(), c.width);
    }

    RatioSlider ratio (&ratioLook);
    ratio.setBoundsScaled (100.5f, 50.7f, 70.9f, 70.9f);
    // Fractions are cut off, not rounded: 50.7 becomes 50 and 70.9 becomes 70.
    EXPECT_EQ (ratio.getBounds(), juce::Rectangle<int> (100, 50, 70, 70));
    // The label shares the knob's coordinate space. The knob ends at x = 170, so the label starts
    // 10 pixels inside that edge and reaches 9 beyond it.
    EXPECT_EQ (ratio.infinityLabel.getBounds(), juce::Rectangle<int> (160, 77, 19, 15));
}

TEST_F (SliderKinds, FaderDragMoves48UnitsPerHeight)
{
    LinearSlider fader (&knobLook);
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (-24.0, 24.0, 0.01);
    fader.setValue (0.0);
    fader.setSize (20, 200);
    fader.fineDragFactor = 0.075f;

    press (fader, 10.0f, 150.0f);
    dragTo (fader, 10.0f, 50.0f);
    // 100 pixels are half of the height of 200, so they move half of 48 units. The later y = 200
    // is 50 pixels below the press, a quarter of the height, which gives -12.
    EXPECT_NEAR (fader.getValue(), 24.0, 1e-4);
    dragTo (fader, 10.0f, 200.0f);
    EXPECT_NEAR (fader.getValue(), -12.0, 1e-4);
    release (fader);
    EXPECT_FALSE (fader.dragging);

    fader.setValue (0.0);
    press (fader, 10.0f, 150.0f, shift);
    dragTo (fader, 10.0f, 50.0f, shift);
    // The same 100 pixels with the fine factor: 24 * 0.075 = 1.8.
    EXPECT_NEAR (fader.getValue(), 1.8, 1e-4);
    release (fader);

    // A fader of no height changes nothing.
    fader.setSize (20, 0);
    press (fader, 10.0f, 150.0f);
    // The movement is divided by the height, so a height of 0 has to be caught; the value stays at
    // the 1.8 from before.
    dragTo (fader, 10.0f, 50.0f);
    EXPECT_NEAR (fader.getValue(), 1.8, 1e-4);
    release (fader);
}

TEST_F (SliderKinds, KnobsTakeTheGuiScaleWhenTheyAreLaidOut)
{
    GuiTest::ScopedGuiScale scoped (1.5f);
    RotarySlider rotary (&knobLook);
    MasterSlider master;

    rotary.setBoundsScaled (10.0f, 10.0f, 105.0f, 105.0f);
    // The fonts follow the GUI scale: 12 * 1.5 = 18 for the description and 10 * 1.5 = 15 for the
    // range labels.
    EXPECT_FLOAT_EQ (rotary.descLabel.getFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (rotary.minLabel.getFont().getHeight(), 15.0f);

    // Cleared first, so that finding it set afterwards proves that the layout asked for the
    // redraw.
    master.look.redraw = false;
    master.setBoundsScaled (10.0f, 10.0f, 30.0f, 30.0f);
    EXPECT_FLOAT_EQ (master.look.scale, 1.5f);
    EXPECT_TRUE (master.look.redraw);
    EXPECT_FLOAT_EQ (master.maxLabel.getFont().getHeight(), 15.0f);
}

TEST_F (SliderKinds, ABoundKnobOrFaderGivesTheHostOneGesturePerPress)
{
    // Declared before the sliders, so they are destroyed first and can still detach from its
    // state.
    QorWrenAudioProcessor processor;
    auto& state = processor.valueTreeState;
    RotarySlider threshold (&knobLook);
    RatioSlider ratio (&ratioLook);
    MasterSlider master;
    LinearSlider input (&knobLook);

    const std::pair<MySlider*, juce::String> bindings[] { { &threshold, ParameterIDs::THRESHOLD_ID },
                                                          { &ratio, ParameterIDs::RATIO_ID },
                                                          { &master, ParameterIDs::MASTER_ID },
                                                          { &input, ParameterIDs::INPUT_ID } };

    for (const auto& [slider, id] : bindings)
    {
        SCOPED_TRACE (id);
        slider->setSliderStyle (slider == &input ? juce::Slider::LinearVertical : juce::Slider::RotaryVerticalDrag);
        slider->setSize (70, 70);
        slider->attachToParameter (&state, id);
        GestureCounter counter;
        auto* parameter = state.getParameter (id);
        parameter->addListener (&counter);

        press (*slider, 35.0f, 35.0f);
        dragTo (*slider, 35.0f, 30.0f);
        dragTo (*slider, 35.0f, 20.0f);
        release (*slider);
        // Two drag events belong to one press, so the host must see one start and one end.
        EXPECT_EQ (counter.starts, 1);
        EXPECT_EQ (counter.endings, 1);

        press (*slider, 35.0f, 35.0f, ctrl);
        release (*slider);
        // The Ctrl press resets the value and is a gesture of its own, which brings both counts to
        // 2.
        EXPECT_EQ (counter.starts, 2);
        EXPECT_EQ (counter.endings, 2);

        // The second press of a double click opens none.
        slider->mouseDown (GuiTest::makeMouseEvent (*slider, 35.0f, 35.0f, {}, clock.get() + 300));
        release (*slider);
        EXPECT_EQ (counter.starts, 2);

        // Lets the message loop handle what these changes have queued before the pass ends and the
        // counter goes.
        ASSERT_TRUE (GuiTest::pumpMessageLoop());
        // The parameter keeps a pointer to the counter, which exists only for this pass, so it has
        // to be removed here.
        parameter->removeListener (&counter);
    }
}
