/*
 * Checks how a slider behaves once it is tied to a plugin parameter or to a property of the
 * processor's state tree. The tests call the slider's mouse, text and value methods directly, then
 * read the parameter, the tree, the host gestures and the undo history. Changes also go the other
 * way, some from a second thread, where the message loop has to run before the slider follows.
 * Event times matter, because a press too soon after the last one counts as a double click and
 * opens no gesture.
 */
#include "SliderTestSupport.h"

#include "controls/SliderAttachments.h"
#include "controls/ValueExpression.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace SliderTest;

namespace
{
    // Milliseconds, as the event times are. The fixture's clock starts here, and tests that build
    // events from t0 plus an offset rely on that shared start.
    constexpr juce::int64 t0 = 1'700'000'000'000;

    // The processor with the real parameter layout, its undo history cleared, and a slider.
    struct AttachmentFixture : ::testing::Test
    {
        AttachmentFixture()
        {
            // The tests compare absolute step counts, so whatever building the processor has
            // recorded must be gone before the first gesture.
            undoManager().clearUndoHistory();
            slider.setBoundsScaled (0.0f, 0.0f, 60.0f, 60.0f);
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        juce::UndoManager& undoManager() { return fixture.processor->undoManager; }
        // Dereferences the lookup at once, so the id must name an existing parameter; the tree
        // returns null for an unknown one. parameterValue() has the same precondition.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *state().getParameter (id); }
        float parameterValue (const juce::String& id) { return state().getRawParameterValue (id)->load(); }

        /** A press, drags through the values and a release, as a knob does it. The parameter values
            go into the tree (and so into the undo manager) before the release, as the state's
            timer does during a real drag. */
        void drag (std::initializer_list<double> values)
        {
            // Puts each press a full second after the clock's last reading, so two drags in a row
            // are two gestures. A press only 200 ms after the last one is taken as a double click.
            clock.advance (1'000);
            slider.mouseDown (pressAt (slider, clock.get()));
            for (auto v : values)
                slider.setValue (v, juce::sendNotificationSync);
            state().copyState();
            slider.mouseUp (pressAt (slider, clock.get()));
        }

        // The defaults give a linear slider: 50 is the centre of 0..100, so half the travel is
        // half the range.
        void attachProperty (const juce::String& id, bool withUndo, double start = 0.0, double end = 100.0,
                             double midPoint = 50.0)
        {
            slider.attachToStateProperty (&state(), id, { start, end, 0.01 }, midPoint, withUndo, {}, {});
        }

        // Members are destroyed in reverse order, so the slider goes first and can still detach
        // from the processor's state. Keep the processor above it.
        ProcessorFixture fixture;
        GuiTest::ScopedWallClock clock { t0 };
        TestSlider slider;
    };
}

//==============================================================================
TEST_F (AttachmentFixture, BindingToAParameterTakesItsRangeValueAndTexts)
{
    // Set before binding, so the slider can have -6.5 only by reading the parameter when it is
    // attached.
    fixture.setParameter (ParameterIDs::INPUT_ID, -6.5f);
    slider.attachToParameter (&state(), ParameterIDs::INPUT_ID);

    EXPECT_DOUBLE_EQ (slider.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 24.0);
    // The parameter's range is held in floats, and 0.01f widened to double is not exactly the
    // double 0.01, hence a tolerance here.
    EXPECT_NEAR (slider.getInterval(), 0.01, 1.0e-7);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), -6.5f);
    EXPECT_EQ (slider.textBox.getText(), parameter (ParameterIDs::INPUT_ID).getText (parameter (ParameterIDs::INPUT_ID).getValue(), 0));
    ASSERT_NE (slider.parameterHolder, nullptr);
    EXPECT_NE (slider.parameterHolder->attachment, nullptr);
}

TEST_F (AttachmentFixture, ANullStateOrAnEmptyIdLeavesTheSliderUnbound)
{
    slider.attachToParameter (nullptr, ParameterIDs::INPUT_ID);
    EXPECT_EQ (slider.parameterHolder, nullptr);
    slider.attachToParameter (&state(), {});
    EXPECT_EQ (slider.parameterHolder, nullptr);
    slider.attachToStateProperty (nullptr, StateIDs::AHE_ID, { 0.0, 100.0 }, 50.0, true, {}, {});
    EXPECT_EQ (slider.stateHolder, nullptr);

    // Calling an empty std::function throws, so this also shows that the callback can be called on
    // an unbound slider. It must then leave inGesture alone.
    slider.onGestureBegin();
    EXPECT_FALSE (slider.inGesture);
}

TEST_F (AttachmentFixture, AnIdThatNamesNoParameterStillInstallsTheGestureCallbacks)
{
    slider.attachToParameter (&state(), "NO_SUCH_ID");
    ASSERT_NE (slider.parameterHolder, nullptr);
    // The holder exists without an attachment, so code that reaches through the holder has to test
    // the attachment separately.
    EXPECT_EQ (slider.parameterHolder->attachment, nullptr);

    slider.onGestureBegin();
    EXPECT_TRUE (slider.inGesture);
    slider.onGestureEnd();
    EXPECT_FALSE (slider.inGesture);
}

TEST_F (AttachmentFixture, ADragIsOneHostGestureAndOneUndoStep)
{
    slider.attachToParameter (&state(), ParameterIDs::INPUT_ID);
    GestureRecorder recorder (parameter (ParameterIDs::INPUT_ID));

    // Four value changes between one press and one release must reach the host as one begin and
    // one end, with 4.5 as the final value.
    drag ({ 1.0, 2.0, 3.0, 4.5 });
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_FLOAT_EQ (parameterValue (ParameterIDs::INPUT_ID), 4.5f);
    EXPECT_EQ (undoSteps (undoManager()), 1);

    drag ({ -3.0, -7.0 });
    EXPECT_EQ (recorder.begins, 2);
    EXPECT_EQ (recorder.ends, 2);
    EXPECT_EQ (undoSteps (undoManager()), 2);

    // Undo goes back to 4.5, where the first drag ended, and not to -3.0, the second drag's
    // intermediate value. This shows that the whole drag is a single transaction.
    undoManager().undo();
    EXPECT_FLOAT_EQ (parameterValue (ParameterIDs::INPUT_ID), 4.5f);
}

TEST_F (AttachmentFixture, ADoubleClickPressAndItsReleaseSendNoGesture)
{
    slider.attachToParameter (&state(), ParameterIDs::INPUT_ID);
    GestureRecorder recorder (parameter (ParameterIDs::INPUT_ID));

    drag ({ 2.0 });
    // The clock has not moved since the drag's press, so this press comes 200 ms after it and is a
    // double click. The release that follows must not send an end without a begin, so both counts
    // stay at 1.
    slider.mouseDown (pressAt (slider, clock.get() + 200));
    slider.mouseUp (pressAt (slider, clock.get() + 250));

    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
}

TEST_F (AttachmentFixture, TypedTextIsOneGestureOnlyWhenItChangesTheValue)
{
    slider.attachToParameter (&state(), ParameterIDs::INPUT_ID);
    GestureRecorder recorder (parameter (ParameterIDs::INPUT_ID));

    // The editor's value texts (installed after binding) read typed text through the parser.
    slider.valueFromTextFunction = [this] (const juce::String& text)
    {
        // The number is read back from the same variable that the parser was given, and the
        // incoming text is const, so a copy is needed. If the parse is refused, the current value
        // is returned and the entry changes nothing.
        auto parsed = text;
        return parseValueExpression (parsed, "dB") ? parsed.getDoubleValue() : slider.getValue();
    };

    // Only the first entry moves the value, from 0 to -6. The second means the same -6 and the
    // last two leave the value as it is, so the count stays at one gesture.
    for (const auto* typed : { "-6", "-6 dB", "loud", "" })
    {
        // Setting the text silently keeps the label from reporting it, so the direct call to
        // labelTextChanged is the one report of each entry.
        slider.textBox.setText (typed, juce::dontSendNotification);
        slider.labelTextChanged (&slider.textBox);
    }

    EXPECT_FLOAT_EQ (parameterValue (ParameterIDs::INPUT_ID), -6.0f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
}

//==============================================================================
namespace
{
    // One continuous parameter: the round trip of a value through its normalised float can come
    // back a step of a float away, which the real layout's steps hide.
    struct ContinuousParameterProcessor : juce::AudioProcessor
    {
        ContinuousParameterProcessor()
            : state (*this, &undoManager, "PARAMETERS",
                     { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "LEVEL", 1 }, "Level",
                                                                    juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f) })
        {
        }

        const juce::String getName() const override { return "test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        using juce::AudioProcessor::processBlock;
        // The using-declaration above keeps the double-precision overload visible, which this
        // override would otherwise hide.
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        // Must stay above the state, which receives its address during construction and has to be
        // destroyed before it.
        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState state;
    };
}

TEST (SliderAttachments, TheParametersEchoLeavesTheSliderAtTheValueItWasMovedTo)
{
    ContinuousParameterProcessor processor;
    auto& level = *processor.state.getParameter ("LEVEL");
    TestSlider slider;
    slider.attachToParameter (&processor.state, "LEVEL");

    double moved = 0.0;
    // Looks for a float that does not survive the trip through 0..1 and back. The last candidate
    // is about -24 + 9999 * 0.0047 = 22.995, still inside the range. A moved of 0.0 means that
    // none has been found yet.
    for (int i = 1; i < 10000 && moved == 0.0; ++i)
    {
        const auto v = -24.0f + (float) i * 0.0047f;
        if (level.convertFrom0to1 (level.convertTo0to1 (v)) != v)
            moved = v;
    }
    ASSERT_NE (moved, 0.0);

    // The gesture callbacks are called by hand around the change, in the order that a press and a
    // release would give.
    slider.onGestureBegin();
    slider.setValue (moved, juce::sendNotificationSync);
    slider.onGestureEnd();

    // Exact equality is intended: if the parameter's rounded value were written back to the
    // slider, it would be off by a tiny float step and this would fail.
    EXPECT_EQ (slider.getValue(), moved);
    // Proves that the parameter really holds a different, rounded value. Without this the check
    // above could pass with nothing to distinguish.
    EXPECT_NE ((double) processor.state.getRawParameterValue ("LEVEL")->load(), moved);

    // A change that comes later from the host moves the slider.
    level.setValueNotifyingHost (level.convertTo0to1 (2.0f));
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 2.0f);
}

TEST (SliderAttachmentsCrossThread, AParameterChangedOnAnotherThreadMovesTheSliderOnlyOnTheMessageThread)
{
    ProcessorFixture fixture;
    auto& state = fixture.processor->valueTreeState;
    TestSlider slider;
    slider.attachToParameter (&state, ParameterIDs::INPUT_ID);
    auto* input = state.getParameter (ParameterIDs::INPUT_ID);

    std::thread host ([input]
                      { input->setValueNotifyingHost (input->convertTo0to1 (12.0f)); });
    // After the join the parameter already holds 12, so the only thing left to wait for is the
    // message loop.
    host.join();

    // The test runs on the message thread and has not pumped yet. A slider changed directly from
    // the other thread would already show 12 here.
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 12.0f);
}

//==============================================================================
TEST_F (AttachmentFixture, AMidPointInsideTheRangeSitsAtHalfTheTravel)
{
    struct Case
    {
        const char* what;
        double start, end, midPoint;
        // For a midpoint strictly inside the range the skew is log(0.5) / log((mid - start) / (end
        // - start)). For -90..-6 with -42 that is 48 / 84 of the range, so about 1.2386; for
        // 0..100 with 50 it is 1, a linear slider.
        double expectedSkew;
        bool expectedSymmetric;
    };

    // The range passed in has its own skew 0.5 and symmetric flag, which a refused midpoint keeps.
    const Case cases[] {
        { "graph floor", -90.0, -6.0, -42.0, std::log (0.5) / std::log (48.0 / 84.0), false },
        { "centre of 0..100", 0.0, 100.0, 50.0, 1.0, false },
        { "midpoint at the start", 0.0, 100.0, 0.0, 0.5, true },
        { "midpoint at the end", 0.0, 100.0, 100.0, 0.5, true },
        { "midpoint below the range", 0.0, 100.0, -10.0, 0.5, true },
        { "midpoint above the range", 0.0, 100.0, 120.0, 0.5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::NormalisableRange<double> range (c.start, c.end, 0.0, 0.5, true);
        // Binds the same slider again on each pass, so a skew left over from the case before would
        // also show up as a failure.
        slider.attachToStateProperty (&state(), StateIDs::fZoomID, range, c.midPoint, false, {}, {});

        EXPECT_NEAR (slider.getSkewFactor(), c.expectedSkew, 1.0e-9);

        // A symmetric skew puts the range's centre at half the travel; a plain skew of 0.5 does not.
        const auto atHalf = c.expectedSymmetric ? (c.start + c.end) / 2.0 : c.midPoint;
        // For 0..100 with 50, a plain skew of 0.5 would give the square root of 0.5, about 0.707,
        // so a lost symmetric flag is caught here even though the skew factor is right.
        EXPECT_NEAR (slider.valueToProportionOfLength (atHalf), 0.5, 1.0e-9);
    }

    // Pins the expected value used in the table to a plain number: -0.6931 / -0.5596 is about
    // 1.2386.
    EXPECT_NEAR (std::log (0.5) / std::log (48.0 / 84.0), 1.2386, 1.0e-4);
}

TEST_F (AttachmentFixture, AStatePropertyWithoutUndoChangesOnEveryMoveAndRecordsNothing)
{
    fixture.setProperty (StateIDs::MONITOR_SPEED_ID, 30.0);
    attachProperty (StateIDs::MONITOR_SPEED_ID, false);
    EXPECT_DOUBLE_EQ (slider.getValue(), 30.0);

    std::vector<double> stored;
    struct Recorder : juce::ValueTree::Listener
    {
        explicit Recorder (std::vector<double>& s) : seen (s) {}
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override
        {
            // A listener on the root tree also hears about properties of its child trees, so other
            // changes have to be filtered out.
            if (id.toString() == StateIDs::MONITOR_SPEED_ID)
                seen.push_back (t[id]);
        }
        std::vector<double>& seen;
    } recorder (stored);
    state().state.addListener (&recorder);

    drag ({ 40.0, 50.0, 60.25 });
    // The tree keeps only a pointer to the listener, and the tree outlives this local object, so
    // it has to be removed before the test returns.
    state().state.removeListener (&recorder);

    // Each move is stored at once and exactly once. The 30.0 is absent because it was written
    // before the listener was added.
    EXPECT_EQ (stored, (std::vector<double> { 40.0, 50.0, 60.25 }));
    EXPECT_FALSE (slider.inGesture) << "no drag notification without undo";
    EXPECT_EQ (undoSteps (undoManager()), 0);
}

TEST_F (AttachmentFixture, AStatePropertyWithUndoIsOneTransactionPerGesture)
{
    fixture.setProperty (StateIDs::AHE_ID, 10.0);
    attachProperty (StateIDs::AHE_ID, true);

    drag ({ 20.0, 30.0 });
    EXPECT_EQ (undoSteps (undoManager()), 1);

    // A wheel sequence, then a typed entry.
    slider.mouseWheelMove (hoverAt (slider, clock.get() + 1), wheel (0.1f));
    // The two wheel events carry different times, because juce::Slider skips a wheel event with
    // the same time as the one before.
    slider.mouseWheelMove (hoverAt (slider, clock.get() + 2), wheel (0.1f));
    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    // Leaving the slider ends the wheel sequence, so both wheel moves together add one step, from
    // 1 to 2.
    slider.mouseExit (hoverAt (slider, clock.get() + 3));
    EXPECT_EQ (undoSteps (undoManager()), 2);

    slider.textBox.setText ("75", juce::dontSendNotification);
    slider.labelTextChanged (&slider.textBox);
    EXPECT_EQ (undoSteps (undoManager()), 3);
    EXPECT_DOUBLE_EQ ((double) state().state[StateIDs::AHE_ID.toRawUTF8()], 75.0);

    // The first undo takes back the typed 75 and the second the whole wheel sequence. That leaves
    // 30, the end of the drag, in both the tree and the slider.
    undoManager().undo();
    undoManager().undo();
    EXPECT_DOUBLE_EQ ((double) state().state[StateIDs::AHE_ID.toRawUTF8()], 30.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 30.0);
}

TEST_F (AttachmentFixture, AStatePropertyGoesThroughTheMappingFunctions)
{
    fixture.setProperty (StateIDs::fZoomID, -24.0);
    slider.attachToStateProperty (
        &state(), StateIDs::fZoomID, { -100.0, 100.0, 0.01 }, 0.0, false,
        [] (float stored)
        { return -stored; },
        [] (float shown)
        { return -shown * 2.0f; });
    // The two functions are deliberately no inverses of each other: a stored -24 shows as 24,
    // while a shown 10 is stored as -20. Swapping them or leaving one out changes the numbers.
    EXPECT_DOUBLE_EQ (slider.getValue(), 24.0);

    slider.setValue (10.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) state().state[StateIDs::fZoomID.toRawUTF8()], -20.0);

    fixture.setProperty (StateIDs::fZoomID, -30.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 30.0);
    EXPECT_EQ (slider.textBox.getText(), slider.getTextFromValue (30.0));
}

TEST_F (AttachmentFixture, AStoredValueThatIsNotFiniteLeavesTheSlider)
{
    fixture.setProperty (StateIDs::AHE_ID, 40.0);
    attachProperty (StateIDs::AHE_ID, false);

    // The tree itself takes the NaN and the infinity; it is the slider that has to ignore them and
    // stay at 40.
    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        fixture.setProperty (StateIDs::AHE_ID, bad);
        EXPECT_DOUBLE_EQ (slider.getValue(), 40.0);
    }

    // Binding to a property that holds one keeps the slider's value too.
    slider.setValue (12.0, juce::dontSendNotification);
    // The property still holds the infinity from the loop's last pass, because the slider was set
    // to 12 without notification and so did not overwrite it.
    attachProperty (StateIDs::AHE_ID, false);
    EXPECT_DOUBLE_EQ (slider.getValue(), 12.0);
}

//==============================================================================
TEST_F (AttachmentFixture, ReBindingLeavesNoListenerOfTheOldBindingBehind)
{
    slider.attachToParameter (&state(), ParameterIDs::INPUT_ID);
    attachProperty (StateIDs::AHE_ID, true);
    attachProperty (StateIDs::MONITOR_SPEED_ID, false);
    fixture.setProperty (StateIDs::MONITOR_SPEED_ID, 25.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 25.0);

    // Writes to both earlier targets, the parameter and the first property. The slider must stay
    // at 25, the value of its present binding.
    fixture.setParameter (ParameterIDs::INPUT_ID, 7.0f);
    fixture.setProperty (StateIDs::AHE_ID, 80.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 25.0);

    // And the old values hear nothing from the slider.
    slider.setValue (60.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (ParameterIDs::INPUT_ID), 7.0f);
    EXPECT_DOUBLE_EQ ((double) state().state[StateIDs::AHE_ID.toRawUTF8()], 80.0);
    EXPECT_DOUBLE_EQ ((double) state().state[StateIDs::MONITOR_SPEED_ID.toRawUTF8()], 60.0);

    // Covers the way back from a property to a parameter, after the steps from parameter to
    // property and from property to property above.
    slider.attachToParameter (&state(), ParameterIDs::OUTPUT_ID);
    fixture.setProperty (StateIDs::MONITOR_SPEED_ID, 5.0);
    fixture.setParameter (ParameterIDs::OUTPUT_ID, -3.0f);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), -3.0f);
}

TEST_F (AttachmentFixture, ReBindingDuringAWheelGestureClosesItForTheHostFirst)
{
    slider.attachToParameter (&state(), ParameterIDs::INPUT_ID);
    GestureRecorder input (parameter (ParameterIDs::INPUT_ID));
    GestureRecorder output (parameter (ParameterIDs::OUTPUT_ID));

    slider.mouseWheelMove (hoverAt (slider, t0 + 1'000), wheel (0.1f));
    // A wheel gesture stays open after the event itself, which is what lets the new binding arrive
    // in the middle of one.
    ASSERT_TRUE (slider.inGesture);

    // The editor's binding pass runs again (a bus-layout change) while the pointer rests here.
    slider.attachToParameter (&state(), ParameterIDs::OUTPUT_ID);
    EXPECT_EQ (input.begins, 1);
    EXPECT_EQ (input.ends, 1);
    EXPECT_FALSE (slider.inGesture);

    // The next wheel move has to open a fresh gesture on the new parameter. The old one's end
    // count must stay at 1, so nothing is closed twice.
    slider.mouseWheelMove (hoverAt (slider, t0 + 1'010), wheel (0.1f));
    slider.mouseExit (hoverAt (slider, t0 + 1'020));
    EXPECT_EQ (output.begins, 1);
    EXPECT_EQ (output.ends, 1);
    EXPECT_EQ (input.ends, 1);
}

TEST_F (AttachmentFixture, ReBindingToAPropertyDuringAHeldPressClosesTheHostGesture)
{
    slider.attachToParameter (&state(), ParameterIDs::INPUT_ID);
    GestureRecorder input (parameter (ParameterIDs::INPUT_ID));

    // No release follows before the new binding, so the end that the host receives can come only
    // from the binding itself.
    slider.mouseDown (pressAt (slider, t0 + 1'000));
    attachProperty (StateIDs::AHE_ID, true);
    EXPECT_EQ (input.ends, 1);
    EXPECT_FALSE (slider.inGesture);

    // The fixture's clock still stood at t0, so this press has the same time as the held one, t0 +
    // 1'000. It must nevertheless make one undo step on the property and no new gesture on the old
    // parameter.
    drag ({ 33.0 });
    EXPECT_EQ (undoSteps (undoManager()), 1);
    EXPECT_EQ (input.begins, 1);
}

TEST_F (AttachmentFixture, DestroyingASliderDuringAHeldPressClosesTheHostGesture)
{
    // Held by pointer so that it can be destroyed at a chosen moment, while the recorder is still
    // there to see the gesture end.
    auto doomed = std::make_unique<TestSlider>();
    doomed->attachToParameter (&state(), ParameterIDs::INPUT_ID);
    GestureRecorder input (parameter (ParameterIDs::INPUT_ID));

    doomed->mouseDown (pressAt (*doomed, t0 + 1'000));
    doomed->setValue (3.0, juce::sendNotificationSync);
    doomed.reset();

    EXPECT_EQ (input.begins, 1);
    EXPECT_EQ (input.ends, 1);
}

//==============================================================================
TEST (SliderAttachmentsCrossThread, APropertyChangedOnAnotherThreadMovesTheSliderOnlyAfterTheLoopRuns)
{
    ProcessorFixture fixture;
    auto& state = fixture.processor->valueTreeState;
    fixture.setProperty (StateIDs::AHE_ID, 10.0);

    TestSlider slider;
    slider.attachToStateProperty (&state, StateIDs::AHE_ID, { 0.0, 100.0, 0.01 }, 50.0, false, {}, {});
    int valueChanges = 0;
    // Set after the binding, so taking over the initial 10 is not counted.
    slider.onValueChange = [&valueChanges]
    { ++valueChanges; };
    const auto shownBefore = slider.textBox.getText();

    std::thread host ([&state]
                      {
        for (const auto v : { 20.0, 30.0, 70.0 })
            state.state.setProperty (StateIDs::AHE_ID, v, nullptr); });
    host.join();

    // The thread has finished and the tree holds 70, yet value, callback count and text must all
    // be unchanged until the loop runs.
    EXPECT_DOUBLE_EQ (slider.getValue(), 10.0);
    EXPECT_EQ (valueChanges, 0);
    EXPECT_EQ (slider.textBox.getText(), shownBefore);

    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    // The slider takes the value that the property has by then, 70. The 20 and 30 are never
    // reported, which is why the count is 1 and not 3.
    EXPECT_DOUBLE_EQ (slider.getValue(), 70.0);
    EXPECT_EQ (valueChanges, 1) << "the changes arrive as one update";
    EXPECT_EQ (slider.textBox.getText(), slider.getTextFromValue (70.0));
}

TEST (SliderAttachmentsCrossThread, AnUpdateStillOnItsWayWhenTheBindingGoesIsDropped)
{
    ProcessorFixture fixture;
    auto& state = fixture.processor->valueTreeState;
    TestSlider slider;
    slider.attachToStateProperty (&state, StateIDs::AHE_ID, { 0.0, 100.0, 0.01 }, 50.0, false, {}, {});

    std::thread host ([&state]
                      { state.state.setProperty (StateIDs::AHE_ID, 90.0, nullptr); });
    host.join();
    slider.attachToStateProperty (&state, StateIDs::MONITOR_SPEED_ID, { 0.0, 100.0, 0.01 }, 50.0, false, {}, {});
    // Read after the new binding and before the pump. If the queued update for the old property
    // still arrived, the slider would go to 90 instead of keeping this value.
    const auto bound = slider.getValue();

    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_DOUBLE_EQ (slider.getValue(), bound);
}
