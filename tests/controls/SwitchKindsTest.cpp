/*
 * Tests what the individual switch kinds add to the common switch: the geometry they hand to their
 * look, the filter-type switch working together with the filter button, the balance switch's
 * labels, drag and wheel, and the look-ahead switch's repaints. Mouse handlers are called directly
 * with made-up events, while a simulated pointer and clock supply the position and time outside
 * the events. The two fixtures bind their switch to a parameter of a real processor, so a test can
 * act through the mouse and check the parameter, or set the parameter and check the switch.
 */
#include "SwitchTestSupport.h"

#include "controls/SegmentSwitchLooks.h"
#include "controls/SwitchKinds.h"
#include "controls/ToggleButtons.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <functional>
#include <memory>

using namespace SwitchTest;

//==============================================================================
TEST (SwitchKinds, EachKindPassesItsGeometryToTheLookAndTakesItsBounds)
{
    // At scale 2 a title that follows the scale has height 24 instead of the constructor's 12,
    // which tells the kinds that set their title from the one that leaves it alone.
    GuiTest::ScopedGuiScale guiScale (2.0f);
    // The fractions make rounding visible: the look receives 10.7 and 20.3 unchanged, while the
    // component lands on the whole pixels 10 and 20.
    constexpr float x = 10.7f, y = 20.3f, w = 100.4f, h = 16.6f;

    struct Case
    {
        const char* kind;
        // A factory, because the kinds are different classes with different constructor arguments.
        // Each switch is made in the loop and destroyed at the end of its pass.
        std::function<std::unique_ptr<SwitchSlider>()> make;
        // The look's width can differ both from the width passed in and from the component's: the
        // zoom switch turns 100.4 into 102.4 for the look and 101 for itself.
        float lookWidth;
        juce::Rectangle<int> bounds;
        float titleHeight; // 12 (the constructor's) when the kind leaves the title alone
    };

    const Case cases[] {
        { "follower", []
          { return std::make_unique<SwitchFollower> (new SwitchFollower_LAF()); },
          101.0f,
          { 10, 20, 101, 16 },
          24.0f },
        { "hold", []
          { return std::make_unique<SwitchHold> (new PlainSwitchLook()); },
          101.0f,
          { 10, 20, 101, 16 },
          24.0f },
        { "look-ahead", []
          { return std::make_unique<SwitchLookAH> (new PlainSwitchLook()); },
          101.0f,
          { 10, 20, 101, 16 },
          24.0f },
        { "meter speed", []
          { return std::make_unique<SwitchMonitorSpeed> (new PlainSwitchLook()); },
          101.0f,
          { 10, 20, 101, 16 },
          24.0f },
        { "zoom", []
          { return std::make_unique<SwitchZoom> (new PlainSwitchLook()); },
          w + 2.0f,
          { 10, 20, 101, 16 },
          24.0f },
        { "filter type", []
          { return std::make_unique<SwitchFilterType> (nullptr); },
          w,
          { 10, 20, 99, 16 },
          24.0f },
        { "channel", []
          { return std::make_unique<SwitchChannelSlider> (nullptr); },
          w,
          { 10, 20, 100, 16 },
          12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto s = c.make();
        s->setSwitchBounds (x, y, w, h);

        const auto& geometry = s->look->switchGeometry;
        EXPECT_FLOAT_EQ (geometry.x, x);
        EXPECT_FLOAT_EQ (geometry.y, y);
        EXPECT_FLOAT_EQ (geometry.width, c.lookWidth);
        EXPECT_FLOAT_EQ (geometry.height, h);
        EXPECT_EQ (s->getBounds(), c.bounds);
        EXPECT_FLOAT_EQ (s->descLabel.getFont().getHeight(), c.titleHeight);

        // These labels belong to one kind, so the cast gives null for the others and the checks
        // are skipped.
        if (auto* speed = dynamic_cast<SwitchMonitorSpeed*> (s.get()))
        {
            EXPECT_FLOAT_EQ (speed->minLabel.getFont().getHeight(), 20.0f);
            EXPECT_FLOAT_EQ (speed->maxLabel.getFont().getHeight(), 20.0f);
        }

        if (auto* filterType = dynamic_cast<SwitchFilterType*> (s.get()))
        {
            // Here 100.4 / 3 - 1 is about 32.47. At the width of 90 used by the fixture below it
            // is 29, the step by which the button moves.
            EXPECT_FLOAT_EQ (filterType->segmentPitch, w / 3.0f - 1.0f);
        }
    }
}

TEST (SwitchKinds, AZoomSwitchLaidOut100WideTakes101PixelsAndItsLookIsLaidOutFor102)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);
    SwitchZoom zoom (new PlainSwitchLook());
    zoom.setSwitchBounds (0.0f, 0.0f, 100.0f, 16.0f);
    EXPECT_EQ (zoom.getWidth(), 101);
    EXPECT_FLOAT_EQ (zoom.look->switchGeometry.width, 102.0f);
}

TEST (SwitchKinds, ScaledBoundsPassAChangedScaleToTheLookOnce)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);
    SwitchFollower follower (new SwitchFollower_LAF());
    follower.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
    // Cleared by hand, so that a true below must come from setBoundsScaled and not from the layout
    // before it.
    follower.look->redraw = false;

    follower.setBoundsScaled (1.9f, 2.9f, 60.9f, 16.9f);
    EXPECT_EQ (follower.getBounds(), juce::Rectangle<int> (1, 2, 60, 16));
    // exchange reads and clears the flag in one step, so the next check starts from false again.
    EXPECT_TRUE (follower.look->redraw.exchange (false));

    // The bounds change but the scale is still 1, so the look is not asked to redraw: moving or
    // resizing alone does not cost a new rendering.
    follower.setBoundsScaled (0.0f, 0.0f, 60.0f, 16.0f);
    EXPECT_FALSE (follower.look->redraw);
}

//==============================================================================
namespace
{
    /** The filter on/off button as the switch sees it: counts the presses and releases it is
        handed, as the real button opens and closes its host gesture with them. */
    struct CompanionButton : FILTER_Button
    {
        CompanionButton() : FILTER_Button (nullptr) {}
        void mouseDown (const juce::MouseEvent& e) override
        {
            // The press is counted before the base class handles it and the release afterwards, so
            // within a matched pair presses is one ahead while the base class is working.
            ++presses;
            FILTER_Button::mouseDown (e);
        }
        void mouseUp (const juce::MouseEvent& e) override
        {
            FILTER_Button::mouseUp (e);
            ++releases;
        }

        int presses = 0, releases = 0;
    };

    // A panel at the screen's origin with the filter-type switch at (10, 10), 90 wide, bound to
    // its parameter, and the button over one of its 29-pixel segments.
    struct FilterTypeFixture : ::testing::Test
    {
        FilterTypeFixture()
        {
            panel.setBounds (0, 0, 200, 40);
            panel.addAndMakeVisible (filterType);
            panel.addAndMakeVisible (button);
            // The button was added last and lies in front of the switch. It has to let clicks
            // through, because the switch takes them and decides whether to hand them on.
            button.setInterceptsMouseClicks (false, true);

            configure (filterType);
            filterType.attachToParameter (&state(), ParameterIDs::FILTER_TYPE_ID);
            filterType.setSwitchBounds (10.0f, 10.0f, 90.0f, 16.0f);
            // The look lays out its hit areas in its first paint. Without this one they would
            // still be empty, and no mouse position would fall on a segment.
            GuiTest::paintComponent (filterType);
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }
        float filterTypeValue() { return state().getRawParameterValue (ParameterIDs::FILTER_TYPE_ID)->load(); }

        /** Local x of the middle of the segment of position p. */
        static float segment (int p) { return 14.0f + 30.0f * (float) p; }

        // Moves the simulated pointer along with the event, so that code asking for the current
        // mouse position gets an answer that fits the event.
        void pointTo (float localX) { pointer.moveTo (onScreen (filterType, (int) localX, 8)); }

        void enterAt (float localX)
        {
            pointTo (localX);
            filterType.mouseEnter (pointerAt (filterType, localX, 8.0f));
        }

        void press (float localX, juce::ModifierKeys mods = {})
        {
            pointTo (localX);
            filterType.mouseDown (buttonAt (filterType, localX, 8.0f, t0, mods));
        }

        void release (float localX, juce::ModifierKeys mods = {})
        {
            pointTo (localX);
            filterType.mouseUp (buttonAt (filterType, localX, 8.0f, t0, mods));
            // Runs whatever the release has posted to the message queue before the test looks at
            // the results.
            GuiTest::pumpMessageLoop();
        }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        GuiTest::ScopedPointerPosition pointer;
        // Declared before the button and the switch and so destroyed after them: the switch is
        // attached to a parameter of this processor and was given the button's address.
        ProcessorFixture fixture;
        juce::Component panel;
        CompanionButton button;
        SwitchFilterType filterType { &button };
    };
}

TEST_F (FilterTypeFixture, WhileTheFilterIsOffTheButtonFollowsTheHoveredSegment)
{
    enterAt (segment (1));
    // The hover codes don't follow the positions: the middle segment is 3 and the right one is 2.
    EXPECT_EQ (filterType.look->hoverArea, 3);
    // The button moves by the segment pitch, 90 / 3 - 1 = 29, from the switch's x of 10, so it
    // sits at 39. The look draws this segment at local x 30, one pixel further on.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (39, 10, 29, 16));

    filterType.mouseMove (pointerAt (filterType, segment (2), 8.0f));
    EXPECT_EQ (filterType.look->hoverArea, 2);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (68, 10, 29, 16));

    // On, it stays on the chosen type.
    button.setToggleState (true, juce::dontSendNotification);
    filterType.mouseMove (pointerAt (filterType, segment (1), 8.0f));
    // The pointer is over the middle segment, but the chosen type is still 0, so the button is
    // back from 68 to 10.
    EXPECT_EQ (button.getX(), 10);
}

TEST_F (FilterTypeFixture, EveryChangeOfTypeMovesTheButtonOntoTheNewType)
{
    // The parameter starts at 0, so beginning with 2 makes each step a real change.
    for (int type : { 2, 0, 1 })
    {
        fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, (float) type);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (10 + 29 * type, 10, 29, 16));
    }
}

TEST_F (FilterTypeFixture, AClickOnASegmentWhileTheFilterIsOffEngagesItAndChoosesThatType)
{
    // Entering brings the button onto the middle segment. The press then falls on the segment the
    // button covers, which is why it reaches the button.
    enterAt (segment (1));
    press (segment (1));
    release (segment (1));

    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (filterTypeValue(), 1.0f);
    EXPECT_EQ (button.getX(), 39);
    EXPECT_EQ (button.presses, 1);
    EXPECT_EQ (button.releases, 1);
}

TEST_F (FilterTypeFixture, AClickOnTheChosenTypeWhileTheFilterIsOnSwitchesItOffAndKeepsTheType)
{
    // Choosing type 1 first puts the button on the middle segment, where the click will land.
    fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, 1.0f);
    button.setToggleState (true, juce::dontSendNotification);
    enterAt (segment (1));

    press (segment (1));
    release (segment (1));

    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (filterTypeValue(), 1.0f);
    EXPECT_EQ (filterType.look->hoverArea, 3);
}

TEST_F (FilterTypeFixture, AClickWithAModifierNeitherChangesTheTypeNorTogglesTheFilter)
{
    // Type 0 is chosen and position 2 is clicked, so a click that got through would show as the
    // value 2.
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        enterAt (segment (2));
        press (segment (2), mods);
        release (segment (2), mods);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (filterTypeValue(), 0.0f);
        // The count is not reset between passes, so this also covers the modifiers tried before.
        EXPECT_EQ (button.presses, 0);
    }
}

TEST_F (FilterTypeFixture, PressingOneSegmentAndReleasingOnAnotherChangesNothingAndLightsTheOther)
{
    fixture.setParameter (ParameterIDs::FILTER_TYPE_ID, 1.0f);
    button.setToggleState (true, juce::dontSendNotification);
    enterAt (segment (0));

    // The press is on position 0, the release on 2, and type 1 is chosen, so either of them acting
    // alone would move the value away from 1.
    press (segment (0));
    release (segment (2));

    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (filterTypeValue(), 1.0f);
    EXPECT_EQ (filterType.look->hoverArea, 2);
}

TEST_F (FilterTypeFixture, AButtonPressReleasedElsewhereLeavesTheButtonUpAndALaterShiftClickDoesNotToggleIt)
{
    enterAt (segment (1));
    press (segment (1));
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    // The pointer has left the button's segment, yet the release must still reach the button, or
    // it would stay down and its press would have no counterpart.
    release (segment (2));

    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    // Compared with each other and not with a fixed number: what matters is that no press is left
    // without a release.
    EXPECT_EQ (button.releases, button.presses);

    press (segment (1), juce::ModifierKeys::shiftModifier);
    release (segment (1), juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (filterTypeValue(), 0.0f);
}

//==============================================================================
namespace
{
    // The balance switch bound to its parameter (-96 to 96), 100 wide, as the editor binds it.
    struct ChannelFixture : ::testing::Test
    {
        ChannelFixture()
        {
            configure (channel);
            channel.attachToParameter (&state(), ParameterIDs::CH_BALLANCE_ID);
            channel.valueBoxEnabled = true;
            channel.resetValue = 0.0f;
            // Runs the switch's own update by hand, without a change of value and with
            // valueBoxEnabled already set.
            channel.valueChanged();
            channel.setSwitchBounds (0.0f, 0.0f, 100.0f, 16.0f);
        }

        juce::AudioProcessorValueTreeState& state() { return fixture.processor->valueTreeState; }

        void press (float x, juce::ModifierKeys mods = {})
        {
            // Puts a second between presses, so that two in one test are not taken for a
            // double-click; the look-ahead test below gets one from presses 200 ms apart.
            clock.advance (1'000);
            channel.mouseDown (buttonAt (channel, x, 8.0f, clock.get(), mods));
        }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        GuiTest::ScopedWallClock clock { t0 };
        ProcessorFixture fixture;
        SwitchChannelSlider channel { nullptr };
    };
}

TEST_F (ChannelFixture, TheSideLabelsFadeOnTheSideTheBalanceLeansAwayFrom)
{
    struct Case
    {
        float balance, left, right;
    };
    // The label on the far side has level 1 - |balance| / 96: at -48 the right one is at 0.5, at
    // 24 the left one at 0.75. The label on the near side stays at 1.
    const Case cases[] { { -48.0f, 1.0f, 0.5f }, { 0.0f, 1.0f, 1.0f }, { 96.0f, 0.0f, 1.0f }, { -96.0f, 1.0f, 0.0f }, { 24.0f, 0.75f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("balance " + juce::String (c.balance));
        fixture.setParameter (ParameterIDs::CH_BALLANCE_ID, c.balance);
        EXPECT_FLOAT_EQ (channel.leftLabel.look.level, c.left);
        EXPECT_FLOAT_EQ (channel.rightLabel.look.level, c.right);
        // Compared with the switch's own formatting, so the test does not depend on how the text
        // looks.
        EXPECT_EQ (channel.textBox.getText(), channel.getTextFromValue (c.balance));
    }
}

TEST_F (ChannelFixture, AClickOnASideLabelSetsTheBalanceToItsEnd)
{
    channel.leftLabel.mouseDown (pointerAt (channel.leftLabel, 1.0f, 1.0f));
    EXPECT_EQ (channel.getValue(), -96.0);
    channel.rightLabel.mouseDown (pointerAt (channel.rightLabel, 1.0f, 1.0f));
    EXPECT_EQ (channel.getValue(), 96.0);
}

TEST_F (ChannelFixture, OneWidthOfDragCoversAQuarterOfTheRangeAndAFiftiethOfThatWithShift)
{
    press (10.0f);
    // 100 pixels are one width of the switch. A quarter of the range of 192 is 48, and the drag
    // starts from 0.
    channel.mouseDrag (buttonAt (channel, 110.0f, 8.0f, clock.get()));
    EXPECT_NEAR (channel.getValue(), 48.0, 1.0e-4);
    channel.mouseUp (buttonAt (channel, 110.0f, 8.0f, clock.get()));

    // Back to 0, since a drag adds to the value present at the press.
    channel.setValue (0.0, juce::sendNotificationSync);
    press (10.0f);
    channel.mouseDrag (buttonAt (channel, 110.0f, 8.0f, clock.get(), juce::ModifierKeys::shiftModifier));
    // With Shift the same 100 pixels give 2.4, a twentieth of 48.
    EXPECT_NEAR (channel.getValue(), 2.4, 1.0e-4);
    channel.mouseUp (buttonAt (channel, 110.0f, 8.0f, clock.get()));

    // The value is still 2.4 here. A press with Ctrl returns it to resetValue, already before the
    // button is released.
    press (10.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (channel.getValue(), 0.0);
    channel.mouseUp (buttonAt (channel, 10.0f, 8.0f, clock.get()));
}

TEST_F (ChannelFixture, AWheelGestureEndsWhenThePointerLeaves)
{
    GestureLog log (*state().getParameter (ParameterIDs::CH_BALLANCE_ID));
    // Even this tiny wheel movement changes the balance by a full 0.01.
    channel.mouseWheelMove (pointerAt (channel, 50.0f, 8.0f, t0 + 1), wheel (0.0001f));
    GuiTest::pumpMessageLoop();
    // x = 150 is outside the switch, which is 100 wide. A wheel has no release, so leaving is what
    // closes its gesture here.
    channel.mouseExit (pointerAt (channel, 150.0f, 8.0f));

    // Comparing the whole list also catches a second begin, an extra value or a wrong order.
    const std::vector<std::string> expected { "begin", "value 0.01", "end" };
    EXPECT_EQ (log.entries, expected);
}

//==============================================================================
TEST (SwitchKinds, TheLookAheadSwitchRepaintsAfterEveryPressAndRelease)
{
    GuiTest::ScopedWallClock clock (t0);
    SwitchLookAH lookAhead (new PlainSwitchLook());
    lookAhead.setSwitchBounds (0.0f, 0.0f, 100.0f, 16.0f);
    RepaintCounter counter (lookAhead);

    // The clock and the events get the same time, so both sources agree on the gap between two
    // presses.
    const auto pressAndRelease = [&] (juce::int64 time)
    {
        clock.set (time);
        const auto before = counter.repaints;
        lookAhead.mouseDown (buttonAt (lookAhead, 50.0f, 8.0f, time));
        // Any rise will do, as one press may cause several repaints.
        EXPECT_GT (counter.repaints, before);
        const auto afterPress = counter.repaints;
        lookAhead.mouseUp (buttonAt (lookAhead, 50.0f, 8.0f, time));
        EXPECT_GT (counter.repaints, afterPress);
    };

    pressAndRelease (t0 + 1'000);
    EXPECT_FALSE (lookAhead.doubleClickSeen);
    // 200 ms after the first press this one counts as a double-click, and it has to repaint just
    // the same.
    pressAndRelease (t0 + 1'200);
    EXPECT_TRUE (lookAhead.doubleClickSeen);
}
