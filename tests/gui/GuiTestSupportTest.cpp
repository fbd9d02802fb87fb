/*
 * Checks the GUI helpers by reading back, through JUCE or GuiSeams, what they delivered, painted
 * or set. The scoped objects live in inner blocks, because their restoring can be seen only once
 * their destructors have run. One test needs a real window and skips itself without a display.
 */
#include "GuiTestSupport.h"

#include "controls/GuiScale.h"
#include "controls/GuiSeams.h"

namespace
{
    // Red on the left half and nothing on the right, so one picture can test both a colour and
    // transparency.
    struct FilledComponent : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::red);
            g.fillRect (0, 0, getWidth() / 2, getHeight());
        }
    };
}

TEST (GuiTestSupport, PumpingDeliversEveryMessagePostedBefore)
{
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        juce::MessageManager::callAsync ([&order, i]
                                         { order.push_back (i); });

    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2 }));
}

TEST (GuiTestSupport, SyntheticMouseEventCarriesItsFields)
{
    juce::Component component;
    component.setSize (50, 40);

    // Each field gets a value other than its default, so one that makeMouseEvent dropped would
    // show. The press lies 123 ms before the event.
    GuiTest::MouseEventSpec spec;
    spec.position = { 12.5f, 7.0f };
    spec.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    spec.timeMillis = 1'600'000'000'123;
    spec.numberOfClicks = 2;
    spec.wasDragged = true;
    spec.downPosition = juce::Point<float> { 3.0f, 4.0f };
    spec.downTimeMillis = 1'600'000'000'000;
    const auto e = GuiTest::makeMouseEvent (component, spec);

    EXPECT_EQ (e.eventComponent, &component);
    EXPECT_EQ (e.position, spec.position);
    EXPECT_TRUE (e.mods.isShiftDown());
    EXPECT_EQ (e.eventTime.toMilliseconds(), spec.timeMillis);
    EXPECT_EQ (e.getNumberOfClicks(), 2);
    EXPECT_TRUE (e.mouseWasDraggedSinceMouseDown());
    EXPECT_EQ (e.mouseDownPosition, juce::Point<float> (3.0f, 4.0f));
    EXPECT_EQ (e.mouseDownTime.toMilliseconds(), 1'600'000'000'000);
}

TEST (GuiTestSupport, PaintsAComponentAtAPixelScale)
{
    FilledComponent component;
    component.setSize (20, 10);
    const auto image = GuiTest::paintComponent (component, 2.0f);

    ASSERT_EQ (image.getWidth(), 40);
    ASSERT_EQ (image.getHeight(), 20);
    // The red half is 10 units wide, so at scale 2 it covers columns 0 to 19. Columns 18 and 21
    // test either side of that edge without touching it.
    GuiTest::expectPixelNear (image, 5, 10, juce::Colours::red, 0);
    GuiTest::expectPixelNear (image, 18, 10, juce::Colours::red, 0);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 21, 10));
}

TEST (GuiTestSupport, PointerAndClocksFollowTheTestAndComeBackAfter)
{
    {
        GuiTest::ScopedPointerPosition pointer ({ 100, 200 });
        GuiTest::ScopedWallClock wallClock (5000);
        GuiTest::ScopedHiResClock hiResClock (10.0);

        EXPECT_EQ (GuiSeams::getPointerScreenPosition(), juce::Point<int> (100, 200));
        pointer.moveTo ({ -3, 4 });
        EXPECT_EQ (GuiSeams::getPointerScreenPosition(), juce::Point<int> (-3, 4));

        // The clocks move separately: 5000 + 401 gives 5401 while the other still reads 10.0,
        // until 16.5 takes it to 26.5.
        wallClock.advance (401);
        EXPECT_EQ (GuiSeams::currentTimeMillis(), 5401);
        hiResClock.advance (16.5);
        EXPECT_DOUBLE_EQ (GuiSeams::millisecondCounterHiRes(), 26.5);
    }

    // The system clock again: far beyond the test's fixed times.
    EXPECT_GT (GuiSeams::currentTimeMillis(), juce::int64 { 1'500'000'000'000 });
}

TEST (GuiTestSupport, ScopedGuiScaleRestoresTheScale)
{
    // Read first instead of assuming 1, since the scale belongs to the whole process.
    const auto before = getGuiScale().scale;
    {
        GuiTest::ScopedGuiScale scoped (2.0f);
        EXPECT_EQ (getGuiScale().scale, 2.0f);
    }
    EXPECT_EQ (getGuiScale().scale, before);
}

TEST (GuiTestSupport, OpensAWindowUnderDisplay)
{
    // Has to stand in the test body itself, before a window is made, because GTEST_SKIP returns
    // from the function it is in.
    QORWREN_SKIP_WITHOUT_DISPLAY();

    juce::Component window;
    window.setSize (64, 48);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    EXPECT_NE (window.getPeer(), nullptr);
    EXPECT_TRUE (window.isShowing());
    window.removeFromDesktop();
}

TEST (GuiTestSupport, SavesAPaintedImageAsPng)
{
    FilledComponent component;
    component.setSize (20, 10);
    const auto file = juce::File::createTempFile (".png");
    ASSERT_TRUE (GuiTest::savePng (GuiTest::paintComponent (component), file));

    const auto read = juce::ImageFileFormat::loadFrom (file);
    // The image is already decoded into memory, so the file can go before the checks and is not
    // left behind when they fail.
    file.deleteFile();
    ASSERT_EQ (read.getWidth(), 20);
    EXPECT_EQ (read.getPixelAt (2, 2), juce::Colours::red);
}
