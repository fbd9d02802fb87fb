/*
 * Checks the toggle buttons: what they report to the host, the undo history and the saved state,
 * and how two of them share the mouse with a switch. A toggle opens a host gesture at the press,
 * sends its value at the click and closes the gesture at the release, and the tests read that
 * order from a log. The look-ahead button lies over its switch and passes the mouse on to it; with
 * the filter it goes the other way, and the switch hands presses to the button. Several tests bind
 * late on purpose, because binding itself has to bring the display up to date.
 */
#include "SwitchTestSupport.h"

#include "SliderTestSupport.h"
#include "controls/ButtonAttachments.h"
#include "controls/SlideSwitchLooks.h"
#include "controls/SwitchKinds.h"
#include "controls/ToggleButtons.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace SwitchTest;
using Log = std::vector<std::string>;

namespace
{
    /** The number of steps the undo manager can undo. */
    int undoSteps (juce::UndoManager& undoManager) { return undoManager.getUndoDescriptions().size(); }

    /** A caption look that counts the scales it is given. */
    struct CountingLook : QorTooggleButton_LAF
    {
        void setScale (float width, float height, const float& newScale) override
        {
            ++calls;
            QorTooggleButton_LAF::setScale (width, height, newScale);
        }

        int calls = 0;
    };

    // The processor with its undo history cleared and a visible toggle (the framework's button
    // only reacts to the mouse while visible).
    struct ToggleFixture : ::testing::Test
    {
        ToggleFixture()
        {
            // Undo steps are counted from here, so nothing recorded while the processor was set up
            // may be left in the history.
            undoManager().clearUndoHistory();
            button.setBounds (0, 0, 40, 16);
            button.setVisible (true);
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        juce::UndoManager& undoManager() { return fixture.processor->undoManager; }
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *state().getParameter (id); }
        bool property (const juce::String& id) { return (bool) state().state.getProperty (id); }

        void press() { button.mouseDown (buttonAt (button, 20.0f, 8.0f, t0)); }
        void release() { button.mouseUp (buttonAt (button, 20.0f, 8.0f, t0)); }

        /** A press and a release; the parameter values reach the tree (and the undo manager)
            before the release, as the state's timer brings them there while a button is held. */
        void click()
        {
            press();
            state().copyState();
            release();
            // The second copy brings the new value into the tree, where the undo manager can
            // record it; without it a count taken right after the click could miss the step.
            state().copyState();
        }

        // Declared before the button and so destroyed after it: the button's bindings refer to the
        // state that the processor holds.
        ProcessorFixture fixture;
        QorToggle_Button button;
    };
}

//==============================================================================
TEST_F (ToggleFixture, AClickOnAParameterBoundToggleIsBeginAtThePressValueAtTheClickAndEndAtTheRelease)
{
    fixture.setParameter (ParameterIDs::FEEDBACK_ID, 0.0f);
    button.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);
    EXPECT_EQ (button.parameter, &parameter (ParameterIDs::FEEDBACK_ID));
    GestureLog log (parameter (ParameterIDs::FEEDBACK_ID));

    button.mouseDown (buttonAt (button, 20.0f, 8.0f, t0));
    EXPECT_EQ (log.entries, Log ({ "begin" }));
    EXPECT_TRUE (button.inGesture);

    button.mouseUp (buttonAt (button, 20.0f, 8.0f, t0));
    EXPECT_EQ (log.entries, Log ({ "begin", "value 1", "end" }));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (button.inGesture);
}

TEST_F (ToggleFixture, APressDraggedOutAndReleasedOutsideSendsBeginAndEndWithNoValue)
{
    button.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);
    GestureLog log (parameter (ParameterIDs::FEEDBACK_ID));

    press();
    // Headless the pointer is never over the button, so any drag leaves it.
    static_cast<juce::Component&> (button).mouseDrag (buttonAt (button, 60.0f, 8.0f, t0));
    button.mouseUp (buttonAt (button, 60.0f, 8.0f, t0));

    EXPECT_EQ (log.entries, Log ({ "begin", "end" }));
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (ToggleFixture, EachPressIsOneUndoTransactionThatTheClicksValueJoins)
{
    // The starting value goes into the tree first and the history is cleared after that, so the
    // setup cannot show up as an undo step.
    fixture.setParameter (ParameterIDs::FEEDBACK_ID, 0.0f);
    state().copyState();
    undoManager().clearUndoHistory();
    button.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);

    // Something recorded after the press shares its transaction with the click: the click
    // begins none of its own.
    press();
    // The property is written between press and release through the same undo manager. The press
    // has begun the transaction, so the 12 and the new toggle value both go into it and the count
    // is 1; a transaction begun by the click would make it 2.
    state().state.setProperty (StateIDs::AHE_ID, 12.0, &undoManager());
    state().copyState();
    release();
    state().copyState();
    EXPECT_EQ (undoSteps (undoManager()), 1);
    EXPECT_TRUE (button.getToggleState());

    click();
    EXPECT_EQ (undoSteps (undoManager()), 2);
    EXPECT_FALSE (button.getToggleState());

    // The first undo takes back the second click alone, so the toggle is on again. The next one
    // takes back the first press with all it holds: the toggle goes off and the 12 goes with it.
    undoManager().undo();
    EXPECT_TRUE (button.getToggleState());
    undoManager().undo();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ ((double) state().state.getProperty (StateIDs::AHE_ID), 0.0);
}

TEST_F (ToggleFixture, AMissingStateOrParameterLeavesClicksThatOnlyChangeTheToggle)
{
    button.attachToParameter (nullptr, ParameterIDs::FEEDBACK_ID);
    EXPECT_EQ (button.parameterHolder, nullptr);

    // An unknown id still makes a holder, just with no attachment in it, while a missing state
    // makes none. The holder is asserted because the next line goes through it.
    button.attachToParameter (&state(), "NO_SUCH_ID");
    ASSERT_NE (button.parameterHolder, nullptr);
    EXPECT_EQ (button.parameterHolder->attachment, nullptr);
    EXPECT_EQ (button.parameter, nullptr);

    click();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (button.inGesture);
    EXPECT_EQ (undoSteps (undoManager()), 0);

    button.attachToStateProperty (nullptr, StateIDs::AHE_ON_OFF_ID, true);
    EXPECT_EQ (button.stateHolder, nullptr);
}

TEST_F (ToggleFixture, RebindingToAPropertyDropsTheParameterAndItsGestureCallbacks)
{
    fixture.setParameter (ParameterIDs::FEEDBACK_ID, 0.0f);
    button.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);
    GestureLog log (parameter (ParameterIDs::FEEDBACK_ID));

    button.attachToStateProperty (&state(), StateIDs::AHE_ON_OFF_ID, false);
    EXPECT_EQ (button.parameterHolder, nullptr);
    EXPECT_EQ (button.parameter, nullptr);

    click();
    EXPECT_TRUE (property (StateIDs::AHE_ON_OFF_ID));
    EXPECT_TRUE (log.entries.empty()) << "no gesture and no value reach the old parameter";

    fixture.setParameter (ParameterIDs::FEEDBACK_ID, 0.0f);
    EXPECT_TRUE (button.getToggleState()) << "the old parameter no longer moves the button";

    // And back: the property's changes no longer reach it.
    button.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);
    EXPECT_EQ (button.stateHolder, nullptr);
    // The click left the property on, so it is set to off first; setting it to on right away would
    // be no change and would prove nothing. The button is off from the parameter, so a binding
    // still alive would turn it on.
    fixture.setProperty (StateIDs::AHE_ON_OFF_ID, false);
    GuiTest::pumpMessageLoop();
    EXPECT_FALSE (button.getToggleState());
    fixture.setProperty (StateIDs::AHE_ON_OFF_ID, true);
    GuiTest::pumpMessageLoop();
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (ToggleFixture, APropertyBindingWithUndoMakesEveryClickOneStepAndWithoutUndoNone)
{
    for (bool withUndo : { true, false })
    {
        SCOPED_TRACE (withUndo ? "with undo" : "without undo");
        undoManager().clearUndoHistory();
        fixture.setProperty (StateIDs::SIDECHAIN_SET_ID, false);
        button.attachToStateProperty (&state(), StateIDs::SIDECHAIN_SET_ID, withUndo);

        click();
        EXPECT_TRUE (property (StateIDs::SIDECHAIN_SET_ID));
        click();
        EXPECT_FALSE (property (StateIDs::SIDECHAIN_SET_ID));
        EXPECT_FALSE (button.inGesture) << "a property has no host gesture";
        EXPECT_EQ (undoSteps (undoManager()), withUndo ? 2 : 0);

        if (withUndo)
        {
            // Takes back the second click, which had turned the property off, so it is on again.
            // The loop then runs so that the button can follow the property.
            undoManager().undo();
            GuiTest::pumpMessageLoop();
            EXPECT_TRUE (property (StateIDs::SIDECHAIN_SET_ID));
            EXPECT_TRUE (button.getToggleState());
        }
    }
}

TEST_F (ToggleFixture, AGestureHeldOpenIsClosedWhenTheButtonIsReboundOrDestroyed)
{
    GestureLog log (parameter (ParameterIDs::FEEDBACK_ID));

    button.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);
    press();
    // Binding again closes the open gesture even though the parameter is the same one. Without
    // that end the host would be left with a gesture that has begun and not finished.
    button.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);
    EXPECT_EQ (log.entries, Log ({ "begin", "end" }));
    EXPECT_FALSE (button.inGesture);

    // The release still completes the click; the next press opens a gesture of the new binding.
    release();
    // The release has sent its value outside any gesture, as the old one was closed and the new
    // binding saw no press. That is why value 1 stands between an end and a begin.
    press();
    EXPECT_EQ (log.entries, Log ({ "begin", "end", "value 1", "begin" }));
    button.attachToStateProperty (&state(), StateIDs::AHE_ON_OFF_ID, true);
    EXPECT_EQ (log.entries.back(), "end");

    log.entries.clear();
    {
        QorToggle_Button closing;
        closing.setBounds (0, 0, 40, 16);
        closing.setVisible (true);
        closing.attachToParameter (&state(), ParameterIDs::FEEDBACK_ID);
        // The button is still held down when the block ends, so its destruction is what has to
        // send the end.
        closing.mouseDown (buttonAt (closing, 20.0f, 8.0f, t0));
    }
    EXPECT_EQ (log.entries, Log ({ "begin", "end" }));
}

//==============================================================================
TEST (QorToggleButton, SetBoundsScaledPassesAScaleOnOnceUnlessARedrawIsForced)
{
    auto* look = new CountingLook();
    QorToggle_Button button (look);
    EXPECT_EQ (&button.getLookAndFeel(), look);

    // Bounds are cut down to whole pixels, not rounded: 10.9 gives 10 and 30.99 gives 30.
    button.setBoundsScaled (10.9f, 20.5f, 30.99f, 16.2f, 1.0f, false);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (10, 20, 30, 16));
    EXPECT_EQ (look->calls, 1) << "lastScale starts at -1, so the first call reaches the look";
    EXPECT_FLOAT_EQ (button.lastScale, 1.0f);

    button.setBoundsScaled (0.0f, 0.0f, 30.0f, 16.0f, 1.0f, false);
    EXPECT_EQ (look->calls, 1);

    for (int i = 0; i < 2; ++i)
        button.setBoundsScaled (0.0f, 0.0f, 30.0f, 16.0f, 1.0f, true);
    EXPECT_EQ (look->calls, 3);

    // Cleared by hand, so that the check at the end shows the new scale setting it again.
    look->needsRedraw = false;
    button.setBoundsScaled (0.0f, 0.0f, 60.0f, 32.0f, 2.0f, false);
    EXPECT_EQ (look->calls, 4);
    EXPECT_FLOAT_EQ (look->scale, 2.0f);
    EXPECT_FLOAT_EQ (button.scale, 2.0f);
    EXPECT_TRUE (look->needsRedraw);
}

TEST (QorToggleButton, TheDefaultLookIsAPlainCaptionLookAndTheButtonTakesNoKeyboardFocus)
{
    QorToggle_Button button;
    ASSERT_NE (button.look, nullptr);
    EXPECT_EQ (&button.getLookAndFeel(), button.look.get());
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_TRUE (button.getButtonText().isEmpty());
    EXPECT_TRUE (button.caption.getText().isEmpty());
}

//==============================================================================
namespace
{
    /** A sliding switch that logs the events handed to it. */
    struct LoggingSwitch : LikeSwitchSlider
    {
        // The handlers log and do nothing else, so events leave the switch's own state alone and
        // the entries show exactly what the button passed on.
        LoggingSwitch() : LikeSwitchSlider (new PlainSwitchLook()) {}

        void mouseEnter (const juce::MouseEvent&) override { entries.push_back ("enter"); }
        void mouseExit (const juce::MouseEvent&) override { entries.push_back ("exit"); }
        void mouseDown (const juce::MouseEvent&) override { entries.push_back ("down"); }
        void mouseDrag (const juce::MouseEvent&) override { entries.push_back ("drag"); }
        void mouseUp (const juce::MouseEvent&) override { entries.push_back ("up"); }
        void mouseDoubleClick (const juce::MouseEvent&) override { entries.push_back ("double"); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { entries.push_back ("wheel"); }
        void modifierKeysChanged (const juce::ModifierKeys&) override { entries.push_back ("keys"); }
        void setSwitchBounds (const float&, const float&, const float&, const float&) override {}

        Log entries;
    };

    /** An event at x whose press was at pressX. */
    juce::MouseEvent eventAt (juce::Component& c, float x, float pressX, juce::int64 timeMillis = t0)
    {
        GuiTest::MouseEventSpec fields;
        fields.position = { x, 8.0f };
        fields.downPosition = juce::Point<float> (pressX, 8.0f);
        fields.modifiers = juce::ModifierKeys::leftButtonModifier;
        fields.timeMillis = timeMillis;
        return GuiTest::makeMouseEvent (c, fields);
    }

    /** Sends every handler an event: a press at 10.4, drags to 10 and 30, a release at release. */
    template <typename Button>
    void sendAll (Button& b, float releaseX)
    {
        // The press at 10.4 and the drag to 10 share pixel column 10, while the drag to 30 is
        // outside it. A button that filters drags by column therefore passes on one of the two,
        // and a button that does not passes on both.
        b.mouseEnter (eventAt (b, 10.0f, 10.0f));
        b.mouseDown (eventAt (b, 10.4f, 10.4f));
        b.mouseDrag (eventAt (b, 10.0f, 10.4f));
        b.mouseDrag (eventAt (b, 30.0f, 10.4f));
        b.mouseUp (eventAt (b, releaseX, 10.4f));
        b.mouseDoubleClick (eventAt (b, 10.0f, 10.0f));
        b.mouseWheelMove (eventAt (b, 10.0f, 10.0f), wheel (1.0f));
        b.modifierKeysChanged (juce::ModifierKeys::shiftModifier);
        b.mouseExit (eventAt (b, 10.0f, 10.0f));
    }
}

TEST (PretendButtons, EachHandsTheMouseToItsCompanionByItsOwnRules)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Pretend_Button> (SwitchSlider*)> make;
        bool valueBoxEnabled;
        float releaseX;
        Log expected;
        bool toggled;
    };

    const std::vector<Case> cases {
        // The stand-in's own rules: drags in the press's column stay, a release there toggles.
        { "stand-in, released in the press column",
          [] (SwitchSlider* s)
          { return std::make_unique<Pretend_Button> (s); },
          false,
          10.0f,
          { "enter", "down", "drag", "up", "wheel", "exit" },
          true },
        { "stand-in, released elsewhere, value box on",
          [] (SwitchSlider* s)
          { return std::make_unique<Pretend_Button> (s); },
          true,
          30.0f,
          { "enter", "down", "drag", "up", "double", "wheel", "exit" },
          false },
        { "look-ahead button: everything, never toggling",
          [] (SwitchSlider* s)
          { return std::make_unique<LOOKAHEAD_Button> (s); },
          false,
          10.0f,
          { "enter", "down", "drag", "drag", "up", "double", "wheel", "keys", "exit" },
          false },
        { "filter button: nothing",
          [] (SwitchSlider* s)
          { return std::make_unique<FILTER_Button> (s); },
          true,
          10.0f,
          {},
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoggingSwitch companion;
        companion.valueBoxEnabled = c.valueBoxEnabled;
        auto button = c.make (&companion);
        button->setBoundsScaled (0.0f, 0.0f, 60.0f, 16.0f, 1.0f, false);
        EXPECT_EQ (&button->getLookAndFeel(), &button->embeddedLook);

        sendAll (*button, c.releaseX);
        EXPECT_EQ (companion.entries, c.expected);
        EXPECT_EQ (button->getToggleState(), c.toggled);
    }
}

TEST (PretendButtons, PaintNothing)
{
    LoggingSwitch companion;
    Pretend_Button button (&companion);
    button.setBounds (0, 0, 30, 16);
    // Switched on, since a toggle that drew its state would show it here. The three points are
    // near two opposite corners and in the middle.
    button.setToggleState (true, juce::dontSendNotification);

    const auto image = GuiTest::paintComponent (button);
    for (auto [x, y] : { std::pair { 1, 1 }, { 15, 8 }, { 28, 14 } })
        EXPECT_TRUE (GuiTest::isTransparentAt (image, x, y));
}

//==============================================================================
namespace
{
    // The filter-type switch at (10, 10), 90 wide, on a panel at the screen's origin, bound to
    // its parameter, with the filter button over one of its 29-pixel segments, as the editor
    // makes them: the button takes no clicks itself and greys the filter-frequency knob.
    struct FilterFixture : ::testing::Test
    {
        FilterFixture()
        {
            fixture.setParameter (ParameterIDs::FILTER_ON_OFF_ID, 0.0f);
            fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, 0.0f);

            panel.setBounds (0, 0, 200, 40);
            panel.addAndMakeVisible (filterType);
            panel.addAndMakeVisible (button);
            // The button lies over the switch but lets clicks through to it. The switch decides
            // from the area and the modifiers whether to hand a press on, which is why the tests
            // below send their events to the switch and not to the button.
            button.setInterceptsMouseClicks (false, true);
            button.filterFrequencyControl = &knob;
            button.installClickHandler();

            configure (filterType);
            filterType.attachToParameter (&state(), ParameterIDs::FILTER_TYPE_ID);
            filterType.setSwitchBounds (10.0f, 10.0f, 90.0f, 16.0f);
            GuiTest::paintComponent (filterType);
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        juce::RangedAudioParameter& filterOnOff() { return *state().getParameter (ParameterIDs::FILTER_ON_OFF_ID); }
        float filterTypeValue() { return state().getRawParameterValue (ParameterIDs::FILTER_TYPE_ID)->load(); }

        // Kept out of the constructor, so a test can look at the controls before binding, or first
        // set the parameters that binding then has to show.
        void bind() { button.attachToParameter (&state(), ParameterIDs::FILTER_ON_OFF_ID); }

        /** Local x of the middle of the segment of position p. */
        static float segment (int p) { return 14.0f + 30.0f * (float) p; }

        /** Puts the pointer at local x of the switch and gives an event there, with the button
            held unless it is a plain pointer event. */
        juce::MouseEvent at (float localX, juce::ModifierKeys mods = {}, bool buttonHeld = true)
        {
            // Making the event also moves the pointer. An event has to be made just before its
            // handler is called; made ahead of time, several of them would all find the pointer at
            // the last position.
            pointer.moveTo (onScreen (filterType, (int) localX, 8));
            return buttonHeld ? buttonAt (filterType, localX, 8.0f, t0, mods) : pointerAt (filterType, localX, 8.0f);
        }

        /** A press at pressX and a release at releaseX, after the pointer entered at pressX; the
            change of type arrives after the loop runs. */
        void click (float pressX, float releaseX, juce::ModifierKeys mods = {})
        {
            filterType.mouseEnter (at (pressX, {}, false));
            filterType.mouseDown (at (pressX, mods));
            filterType.mouseUp (at (releaseX, mods));
            GuiTest::pumpMessageLoop();
        }

        void expectFilterShown (bool on)
        {
            EXPECT_EQ (knob.isEnabled(), on);
            EXPECT_EQ (knob.descLabel.findColour (juce::Label::textColourId), on ? lightColour : greyColour);
            EXPECT_EQ (filterType.look->active.load(), on);
        }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        GuiTest::ScopedPointerPosition pointer;
        ProcessorFixture fixture;
        juce::Component panel;
        SliderTest::TestSlider knob;
        // The switch and the button point to each other. The button is not built yet when the
        // switch gets its address, so the switch's constructor may keep the pointer but not use
        // the button through it.
        SwitchFilterType filterType { &button };
        FILTER_Button button { &filterType };
    };
}

TEST_F (FilterFixture, TheControlsStartOffAndBindingToAnEngagedFilterLightsThemAtOnce)
{
    expectFilterShown (false);

    fixture.setParameter (ParameterIDs::FILTER_ON_OFF_ID, 1.0f);
    // Binding alone has to light the controls: nothing is clicked and the test does not run the
    // message loop before the check.
    bind();
    EXPECT_TRUE (button.getToggleState());
    expectFilterShown (true);

    fixture.setParameter (ParameterIDs::FILTER_ON_OFF_ID, 0.0f);
    expectFilterShown (false);
}

TEST_F (FilterFixture, WithoutAFrequencyKnobTheClickHandlerStillMarksTheSwitch)
{
    FILTER_Button alone (&filterType);
    alone.installClickHandler();
    alone.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (filterType.look->active);

    FILTER_Button withNothing (nullptr);
    withNothing.installClickHandler();
    withNothing.setToggleState (true, juce::sendNotificationSync);
}

TEST_F (FilterFixture, AClickWhileTheFilterIsOffEngagesItAndChoosesTheTypeInOneGo)
{
    bind();
    GestureLog log (filterOnOff());

    filterType.mouseEnter (at (segment (1), {}, false));
    filterType.mouseDown (at (segment (1)));
    // The press on the switch has reached the button and opened its gesture. The value follows at
    // the release, when the type changes too.
    EXPECT_EQ (log.entries, Log ({ "begin" }));
    filterType.mouseUp (at (segment (1)));
    GuiTest::pumpMessageLoop();

    EXPECT_EQ (log.entries, Log ({ "begin", "value 1", "end" }));
    EXPECT_EQ (filterTypeValue(), 1.0f);
    // 39 is a position in the panel. The switch starts at 10, so the button begins 29 pixels into
    // it, where the first segment ends.
    EXPECT_EQ (button.getX(), 39) << "the button stays on the chosen type";
    expectFilterShown (true);
}

TEST_F (FilterFixture, AClickOnTheChosenTypeWhileTheFilterIsOnSwitchesItOffAndKeepsTheType)
{
    fixture.setParameter (ParameterIDs::FILTER_ON_OFF_ID, 1.0f);
    fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, 2.0f);
    bind();
    GestureLog log (filterOnOff());

    click (segment (2), segment (2));

    EXPECT_EQ (log.entries, Log ({ "begin", "value 0", "end" }));
    EXPECT_EQ (filterTypeValue(), 2.0f);
    expectFilterShown (false);
}

TEST_F (FilterFixture, AClickWithAModifierNeitherTogglesTheFilterNorChangesTheType)
{
    bind();
    GestureLog log (filterOnOff());

    // Without a modifier this click would do both: engage the filter and choose the third type.
    // The empty log shows that the press does not even open a gesture on the button.
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        click (segment (2), segment (2), mods);

    EXPECT_TRUE (log.entries.empty());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (filterTypeValue(), 0.0f);
}

TEST_F (FilterFixture, PressingOneTypeAndReleasingOnAnotherChangesNothing)
{
    fixture.setParameter (ParameterIDs::FILTER_ON_OFF_ID, 1.0f);
    fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, 1.0f);
    bind();
    GestureLog log (filterOnOff());

    click (segment (0), segment (2));

    // With the filter on, this press on a type other than the chosen one opens no gesture, so not
    // even a begin is logged. Type 1 stays, and the highlight returns to its area, 2, although the
    // pointer is on the third.
    EXPECT_TRUE (log.entries.empty());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (filterTypeValue(), 1.0f);
    EXPECT_EQ (filterType.look->hoverArea, 2);
}

TEST_F (FilterFixture, AButtonPressReleasedElsewhereClosesItsGestureAndALaterShiftClickDoesNotToggle)
{
    bind();
    GestureLog log (filterOnOff());

    // With the filter off, a press on a type that is not chosen does go to the button. The gesture
    // it opens must be closed by the release, even on a different segment.
    click (segment (1), segment (2));
    EXPECT_EQ (log.entries, Log ({ "begin", "end" }));
    EXPECT_FALSE (button.inGesture);
    // A button left down could take the next release as the end of its own click, and the
    // shift-click below would then switch the filter on.
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    click (segment (1), segment (1), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (log.entries, Log ({ "begin", "end" }));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (filterTypeValue(), 0.0f);
}

//==============================================================================
namespace
{
    // The look-ahead switch bound to its time (0 to 100, with undo) and, over it, the look-ahead
    // button bound to the on/off property, connected to the switch's title as the editor does.
    struct LookAheadButtonFixture : ::testing::Test
    {
        LookAheadButtonFixture()
        {
            fixture.setProperty (StateIDs::AHE_ID, 0.0);
            fixture.setProperty (StateIDs::AHE_ON_OFF_ID, false);

            configure (lookAhead);
            lookAhead.attachToStateProperty (&state(), StateIDs::AHE_ID, { 0.0, 100.0, 0.01 }, 50.0, true, {}, {});
            lookAhead.valueBoxEnabled = true;
            lookAhead.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
            lookAhead.descLabel.setBounds (0, 20, 90, 14);
            // A click on the title goes to the button, which writes the on/off property; the
            // switch itself is bound just to the time.
            lookAhead.descLabel.toggleTarget = &button;
            lookAhead.descLabel.togglesOnClick = true;

            button.setBoundsScaled (0.0f, 0.0f, 60.0f, 16.0f, 1.0f, false);
            button.installClickHandler();
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        void bind() { button.attachToStateProperty (&state(), StateIDs::AHE_ON_OFF_ID, true); }

        void expectLookAheadShown (bool on)
        {
            EXPECT_EQ (lookAhead.descLabel.findColour (juce::Label::textColourId), on ? lightColour : greyColour);
            EXPECT_EQ (lookAhead.look->active.load(), on);
        }

        ProcessorFixture fixture;
        GuiTest::ScopedWallClock clock { t0 };
        SwitchLookAH lookAhead { new SwitchLAH_LAF() };
        LOOKAHEAD_Button button { &lookAhead };
    };
}

TEST_F (LookAheadButtonFixture, TheSwitchStartsGreyAndBindingToLookAheadOnLightsItAtOnce)
{
    expectLookAheadShown (false);

    fixture.setProperty (StateIDs::AHE_ON_OFF_ID, true);
    bind();
    expectLookAheadShown (true);

    fixture.setProperty (StateIDs::AHE_ON_OFF_ID, false);
    expectLookAheadShown (false);
}

TEST_F (LookAheadButtonFixture, ADragThroughTheButtonMovesTheTimeAndOnlyTheTitleSwitchesLookAheadOn)
{
    bind();
    // The two presses below are a second apart, more than the 400 ms in which a second press
    // counts as a double click.
    const auto later = t0 + 1'000;

    // The events go to the button, which passes them to the switch. Both are 60 wide, so 30 pixels
    // are half a width: 0.5 x 0.4 x 100 = 20.
    button.mouseDown (eventAt (button, 0.0f, 0.0f, later));
    button.mouseDrag (eventAt (button, 30.0f, 0.0f, later));
    GuiTest::pumpMessageLoop();
    button.mouseUp (eventAt (button, 30.0f, 0.0f, later));

    // Half a width of drag covers 0.4 / 2 of the range.
    EXPECT_NEAR ((double) state().state.getProperty (StateIDs::AHE_ID), 20.0, 1.0e-4);
    EXPECT_FALSE ((bool) state().state.getProperty (StateIDs::AHE_ON_OFF_ID));
    EXPECT_FALSE (lookAhead.pressed);

    // A click in place does not toggle either.
    button.mouseDown (eventAt (button, 30.0f, 30.0f, later + 1'000));
    button.mouseUp (eventAt (button, 30.0f, 30.0f, later + 1'000));
    EXPECT_FALSE (button.getToggleState());

    // One release on the title is enough: the label toggles its target, and the bound button
    // writes the property.
    lookAhead.descLabel.mouseUp (GuiTest::makeMouseEvent (lookAhead.descLabel, 5.0f, 5.0f));
    EXPECT_TRUE ((bool) state().state.getProperty (StateIDs::AHE_ON_OFF_ID));
    expectLookAheadShown (true);
}
