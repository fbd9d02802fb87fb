/*
 * Checks the two holders that tie a juce::ToggleButton to the plug-in's state: QorButtonAttachment
 * to a parameter, NA_QorButtonAttachment to a state property reached through a juce::Value. The
 * tests bind a button, then drive one side and read the other, counting how often the button's
 * onClick runs. Changes made on the test's own thread must show in the button at once; those made
 * on a second thread only after the message loop has been pumped. Undo behaviour is read from the
 * processor's undo manager.
 */
#include "SliderTestSupport.h"

#include "controls/ButtonAttachments.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <thread>

using namespace SliderTest;

namespace
{
    // Member order matters: the button is destroyed before the processor, and a holder local to a
    // test body goes before both.
    struct ButtonFixture : ::testing::Test
    {
        ButtonFixture()
        {
            // Empties the history so that the step counts in the tests include only what a test
            // does itself.
            fixture.processor->undoManager.clearUndoHistory();
            button.onClick = [this]
            { ++clicks; };
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        juce::RangedAudioParameter& onOff() { return *state().getParameter (ParameterIDs::ON_OFF_ID); }
        juce::Value property (const juce::String& id, bool withUndo)
        {
            // The last argument makes the Value call its listeners at once instead of posting a
            // message, so a test can read the button straight after a property write.
            return state().state.getPropertyAsValue (id, withUndo ? state().undoManager : nullptr, true);
        }

        /** What a user's click does to a toggle: the state flips and the listeners hear a click. */
        void click() { button.setToggleState (! button.getToggleState(), juce::sendNotificationSync); }

        ProcessorFixture fixture;
        juce::ToggleButton button;
        int clicks = 0;
    };
}

//==============================================================================
TEST_F (ButtonFixture, AParameterBoundButtonFollowsTheParameterAndRunsItsOnClick)
{
    fixture.setParameter (ParameterIDs::ON_OFF_ID, 0.0f);
    QorButtonAttachment holder (state(), ParameterIDs::ON_OFF_ID, button);
    ASSERT_NE (holder.attachment, nullptr);
    EXPECT_EQ (holder.undoManager, state().undoManager);
    EXPECT_FALSE (button.getToggleState());

    fixture.setParameter (ParameterIDs::ON_OFF_ID, 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST_F (ButtonFixture, AClickSendsOneOrZeroInsideTheButtonsOwnGestureAndIsNotEchoed)
{
    fixture.setParameter (ParameterIDs::ON_OFF_ID, 1.0f);
    QorButtonAttachment holder (state(), ParameterIDs::ON_OFF_ID, button);
    GestureRecorder recorder (onOff());
    // Binding to a parameter at 1 has to switch the button on, which can run onClick, so counting
    // restarts here.
    clicks = 0;

    click();
    EXPECT_FLOAT_EQ (onOff().getValue(), 0.0f);
    click();
    EXPECT_FLOAT_EQ (onOff().getValue(), 1.0f);

    // The button starts on, so the two clicks write 0 and then 1. click() only flips the toggle
    // state, with no mouse press, so no gesture may begin.
    EXPECT_EQ (recorder.values, 2);
    EXPECT_EQ (recorder.begins, 0) << "the button itself opens the gesture at its press";
    EXPECT_EQ (clicks, 2) << "the parameter's echo runs no further click";
}

TEST_F (ButtonFixture, AnIdThatNamesNoParameterLeavesAnEmptyHolder)
{
    QorButtonAttachment holder (state(), "NO_SUCH_ID", button);
    EXPECT_EQ (holder.attachment, nullptr);
    EXPECT_EQ (holder.undoManager, nullptr);
}

TEST (ButtonAttachmentsCrossThread, AParameterChangedOnAnotherThreadSwitchesTheButtonOnlyAfterTheLoopRuns)
{
    ProcessorFixture fixture;
    fixture.setParameter (ParameterIDs::ON_OFF_ID, 0.0f);
    juce::ToggleButton button;
    QorButtonAttachment holder (fixture.processor->valueTreeState, ParameterIDs::ON_OFF_ID, button);
    auto* onOff = fixture.processor->valueTreeState.getParameter (ParameterIDs::ON_OFF_ID);

    std::thread host ([onOff]
                      { onOff->setValueNotifyingHost (1.0f); });
    // Joining first proves that the parameter is already written when the button is still off: the
    // update waits for the message loop, not for the thread.
    host.join();

    EXPECT_FALSE (button.getToggleState());
    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_TRUE (button.getToggleState());
}

//==============================================================================
TEST_F (ButtonFixture, BindingToAPropertyRunsTheButtonsOnClickOnceWhateverItHolds)
{
    // The button keeps its state between the passes: it goes from off to true, then from on to
    // false, so each binding has to switch it.
    for (const bool stored : { true, false })
    {
        SCOPED_TRACE (stored ? "true" : "false");
        clicks = 0;
        int listenerClicks = 0;
        // Tells listeners apart from onClick: a notified toggle would reach both, so 1 click and 0
        // listener calls show that onClick is run separately.
        struct Listener : juce::Button::Listener
        {
            explicit Listener (int& c) : count (c) {}
            void buttonClicked (juce::Button*) override { ++count; }
            int& count;
        } listener (listenerClicks);
        button.addListener (&listener);

        fixture.setProperty (StateIDs::AHE_ON_OFF_ID, stored);
        auto value = property (StateIDs::AHE_ON_OFF_ID, false);
        NA_QorButtonAttachment holder (value, button, nullptr);

        EXPECT_EQ (button.getToggleState(), stored);
        EXPECT_EQ (clicks, 1);
        EXPECT_EQ (listenerClicks, 0) << "the toggle state was set without notification";
        // The listener lives for one pass but the button for the whole test, so it must be removed
        // here; an ASSERT above would return before this line.
        button.removeListener (&listener);
    }
}

TEST_F (ButtonFixture, APropertyBoundButtonWritesEveryClickAndFollowsThePropertyBack)
{
    fixture.setProperty (StateIDs::AHE_ON_OFF_ID, false);
    auto value = property (StateIDs::AHE_ON_OFF_ID, false);
    NA_QorButtonAttachment holder (value, button, nullptr);

    click();
    EXPECT_TRUE ((bool) state().state[StateIDs::AHE_ON_OFF_ID.toRawUTF8()]);
    // One click from the binding and one from the user; the button's own write to the property
    // adds no third.
    EXPECT_EQ (clicks, 2);

    fixture.setProperty (StateIDs::AHE_ON_OFF_ID, false);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (clicks, 3);

    EXPECT_EQ (undoSteps (fixture.processor->undoManager), 0);
}

TEST_F (ButtonFixture, WithUndoEveryClickOfAPropertyBoundButtonIsOneUndoStep)
{
    fixture.setProperty (StateIDs::AHE_ON_OFF_ID, false);
    auto value = property (StateIDs::AHE_ON_OFF_ID, true);
    NA_QorButtonAttachment holder (value, button, state().undoManager);

    click();
    click();
    click();
    // juce::UndoManager gathers writes into one transaction until a new one begins, so 3 steps
    // mean that each click got its own.
    EXPECT_EQ (undoSteps (fixture.processor->undoManager), 3);

    fixture.processor->undoManager.undo();
    EXPECT_FALSE (button.getToggleState());
}

TEST (ButtonAttachmentsCrossThread, APropertyChangedOnAnotherThreadSwitchesTheButtonOnTheMessageThread)
{
    ProcessorFixture fixture;
    auto& state = fixture.processor->valueTreeState;
    state.state.setProperty (StateIDs::AHE_ON_OFF_ID, false, nullptr);

    juce::ToggleButton button;
    std::vector<bool> onMessageThread;
    button.onClick = [&onMessageThread]
    { onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread()); };
    // A synchronous Value calls its listeners on the writing thread, here the host's, so the
    // holder itself has to carry the change to the message thread.
    auto value = state.state.getPropertyAsValue (StateIDs::AHE_ON_OFF_ID, nullptr, true);
    NA_QorButtonAttachment holder (value, button, nullptr);

    std::thread host ([&state]
                      { state.state.setProperty (StateIDs::AHE_ON_OFF_ID, true, nullptr); });
    host.join();

    EXPECT_FALSE (button.getToggleState());
    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_TRUE (button.getToggleState());
    // One entry from the binding, one from the pumped update. A click run on the host thread would
    // have added false.
    EXPECT_EQ (onMessageThread, (std::vector<bool> { true, true }));
}
