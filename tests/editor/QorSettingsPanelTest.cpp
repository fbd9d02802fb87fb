/*
 * Checks the settings panel's layout, painting, closing and end labels. Each test builds a
 * PanelRig, an open panel tied to a settings button that counts its own notices, and calls the
 * panel's mouse handlers directly with events from the panel or its children. Positions are given
 * in panel coordinates and translated by eventAt. Panel and button must agree: closing hides the
 * panel and turns the button off without a notice, which expectClosed and expectOpen check.
 */
#include "gui/GuiTestSupport.h"

#include "editor/QorSettingsPanel.h"
#include "graph/GraphTestSupport.h"
#include "processor/Constants.h"

namespace
{
    /** The panel as the editor builds, binds and places it: the switch over 0 to 100 in steps
        of 1, the panel 150 s by 50 s, shown with the settings button on. */
    struct PanelRig
    {
        explicit PanelRig (float s = 1.0f) : guiScale (s)
        {
            settingsButton.setClickingTogglesState (true);
            settingsButton.setToggleState (true, juce::dontSendNotification);
            settingsButton.onStateChange = [this]
            { ++settingsButtonNotices; };
            settingsButton.onClick = [this]
            { ++settingsButtonNotices; };

            auto& speed = panel.speedSwitch;
            speed.setSliderStyle (juce::Slider::LinearHorizontal);
            speed.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            speed.setRange (0.0, 100.0, 1.0);
            speed.setValue (40.0, juce::dontSendNotification);
            speed.descLabel.setText ("Monitor speed", juce::dontSendNotification);
            speed.minLabel.setText ("Slow", juce::dontSendNotification);
            speed.maxLabel.setText ("Fast", juce::dontSendNotification);

            // The cast truncates: at 1.25 the panel is 187.5 by 62.5 before it and 187 by 62
            // after.
            panel.setBounds (0, 0, (int) (150.0f * s), (int) (50.0f * s));
            panel.setVisible (true);
            // Whatever the setup raised is forgotten, so the count covers only what a test causes.
            settingsButtonNotices = 0;
        }

        /** A mouse event of component at (x, y) in the panel's coordinates. */
        juce::MouseEvent eventAt (juce::Component& component, float x, float y)
        {
            // The panel receives events whose position is relative to the child they came from.
            // Translating here lets a test name one point in the panel whichever component sends
            // it.
            const auto local = component.getLocalPoint (&panel, juce::Point<float> { x, y });
            return GuiTest::makeMouseEvent (component, local.x, local.y);
        }

        GuiTest::ScopedGuiScale guiScale;
        juce::ToggleButton settingsButton;
        int settingsButtonNotices = 0;
        // Holds a pointer to the settings button, so it is declared after the button and destroyed
        // before it.
        QorSettingsPanel panel { &settingsButton };
    };

    void expectClosed (PanelRig& rig)
    {
        EXPECT_FALSE (rig.panel.isVisible());
        EXPECT_FALSE (rig.settingsButton.getToggleState());
        EXPECT_EQ (rig.settingsButtonNotices, 0);
    }

    void expectOpen (PanelRig& rig)
    {
        EXPECT_TRUE (rig.panel.isVisible());
        EXPECT_TRUE (rig.settingsButton.getToggleState());
    }
}

TEST (QorSettingsPanel, LaysOutItsChildrenWithScaledSizesRoundedToEven)
{
    struct Case
    {
        float s;
        juce::Rectangle<int> speedSwitch, title, slow, fast, close;
        float corner, border;
    };

    // At 1.25 the panel is 187 x 62; 2.5 rounds to 2 and 37.5 to 38.
    const Case cases[] {
        { 1.0f, { 40, 24, 70, 16 }, { 34, 4, 82, 14 }, { 10, 24, 30, 16 }, { 110, 24, 30, 16 }, { 2, 2, 16, 16 }, 10.0f, 1.0f },
        { 1.25f, { 50, 30, 87, 20 }, { 42, 5, 102, 17 }, { 12, 30, 38, 20 }, { 137, 30, 38, 20 }, { 2, 2, 20, 20 }, 12.5f, 1.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.s);
        PanelRig rig (c.s);
        auto& speed = rig.panel.speedSwitch;

        EXPECT_EQ (speed.getBounds(), c.speedSwitch);
        EXPECT_EQ (speed.descLabel.getBounds(), c.title);
        EXPECT_EQ (speed.minLabel.getBounds(), c.slow);
        EXPECT_EQ (speed.maxLabel.getBounds(), c.fast);
        EXPECT_EQ (rig.panel.closeButton.getBounds(), c.close);
        EXPECT_EQ (rig.panel.corner, c.corner);
        EXPECT_EQ (rig.panel.border, c.border);

        // The labels are members of the switch but children of the panel. Their bounds are
        // therefore in panel coordinates, like those of the switch.
        for (auto* label : { &speed.minLabel, &speed.maxLabel })
        {
            EXPECT_EQ (label->getParentComponent(), &rig.panel);
            EXPECT_EQ (label->findColour (juce::Label::textColourId), lightColour);
        }

        EXPECT_EQ (speed.descLabel.getParentComponent(), &rig.panel);
        // Both start as true, so a false can only have been written by the call. The title lets
        // clicks through to the panel under it.
        bool titleTakesClicks = true, titleChildrenTakeClicks = true;
        speed.descLabel.getInterceptsMouseClicks (titleTakesClicks, titleChildrenTakeClicks);
        EXPECT_FALSE (titleTakesClicks);
    }
}

TEST (QorSettingsPanel, CloseButtonIsACrossFourUnitsInWhoseLightFollowsItsState)
{
    PanelRig rig (1.25f);
    auto& button = rig.panel.closeButton;

    EXPECT_EQ (button.thicknessUnit, 1.25f);
    // 4 units are 5 pixels at 1.25, and the button is 20 wide, so the strokes run between 5 and
    // 15. The points come in pairs, one for each stroke.
    EXPECT_EQ (GraphTest::pathPoints (button.cross),
               (std::vector<juce::Point<float>> { { 5.0f, 5.0f }, { 15.0f, 15.0f }, { 5.0f, 15.0f }, { 15.0f, 5.0f } }));

    struct State
    {
        const char* name;
        bool highlighted, down;
        juce::uint8 alpha;
    };

    // Down takes precedence over highlighted: both together give 0xbf, the same as down alone.
    for (const auto& state : { State { "normal", false, false, 0x80 }, State { "highlighted", true, false, 0xff },
                               State { "down", false, true, 0xbf }, State { "down and highlighted", true, true, 0xbf } })
    {
        SCOPED_TRACE (state.name);
        const auto image = GuiTest::paintImage (20, 20, 1.0f, [&] (juce::Graphics& g)
                                                { button.paintButton (g, state.highlighted, state.down); });
        // The strokes cross at this pixel. Drawn one after the other at 0x80 they would build up
        // to about 0xc0 here, so the cross has to be painted as a single path.
        GuiTest::expectPixelNear (image, 10, 10, lightColour.withAlpha (state.alpha));
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 10, 4));
    }
}

TEST (QorSettingsPanel, CloseButtonClickHidesThePanelAndTurnsTheSettingsButtonOffQuietly)
{
    PanelRig rig;
    rig.panel.closeButton.triggerClick();
    // triggerClick only posts the click; the panel closes once the message loop has run.
    ASSERT_TRUE (GuiTest::pumpMessageLoop());

    expectClosed (rig);
}

TEST (QorSettingsPanel, LeavingForAPointInsideThePanelKeepsItOpenAnyOtherClosesIt)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. The
        // component is looked up in each case's own panel, which does not exist yet when the table
        // is built.
        juce::Component* (*source) (QorSettingsPanel&);
        float x, y; // in the panel's coordinates
        bool staysOpen;
    };

    const auto self = [] (QorSettingsPanel& p) -> juce::Component*
    { return &p; };
    const auto speedSwitch = [] (QorSettingsPanel& p) -> juce::Component*
    { return &p.speedSwitch; };
    const auto slow = [] (QorSettingsPanel& p) -> juce::Component*
    { return &p.speedSwitch.minLabel; };
    const auto fast = [] (QorSettingsPanel& p) -> juce::Component*
    { return &p.speedSwitch.maxLabel; };
    const auto close = [] (QorSettingsPanel& p) -> juce::Component*
    { return &p.closeButton; };

    // The panel covers 0 up to but not including 150 across and 50 down: (149.5, 49.5) is inside,
    // while x = 150 or y = 50 is outside. Only the point decides, not the component being left, so
    // moving between children keeps the panel open.
    const Case cases[] {
        { "panel onto its switch", self, 50.0f, 30.0f, true },
        { "switch onto the panel", speedSwitch, 60.0f, 10.0f, true },
        { "slow label onto the switch", slow, 41.0f, 30.0f, true },
        { "fast label to the last pixel", fast, 149.5f, 49.5f, true },
        { "panel out to the left", self, -0.5f, 20.0f, false },
        { "panel out at its right edge", self, 150.0f, 20.0f, false },
        { "slow label out below", slow, 20.0f, 50.0f, false },
        { "fast label out to the right", fast, 151.0f, 30.0f, false },
        { "switch out above", speedSwitch, 60.0f, -1.0f, false },
        { "close button out above", close, 5.0f, -1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case, since a case that closes the panel would spoil the next.
        PanelRig rig;
        rig.panel.mouseExit (rig.eventAt (*c.source (rig.panel), c.x, c.y));

        if (c.staysOpen)
            expectOpen (rig);
        else
            expectClosed (rig);
    }
}

TEST (QorSettingsPanel, ReleasingOnAnEndLabelMovesTheSwitchToThatEnd)
{
    PanelRig rig;
    auto& speed = rig.panel.speedSwitch;
    int notifications = 0;
    speed.onValueChange = [&notifications]
    { ++notifications; };

    // The label that sent the event selects the end: the slow one gives the range's minimum, the
    // fast one its maximum.
    rig.panel.mouseUp (rig.eventAt (speed.minLabel, 20.0f, 30.0f));
    EXPECT_EQ (speed.getValue(), 0.0);
    EXPECT_EQ (notifications, 0); // asynchronous
    // Until the loop runs, the value has changed but the listener has not been told.
    ASSERT_TRUE (GuiTest::pumpMessageLoop());
    EXPECT_EQ (notifications, 1);

    rig.panel.mouseUp (rig.eventAt (speed.maxLabel, 120.0f, 30.0f));
    EXPECT_EQ (speed.getValue(), 100.0);

    // Back to a middle value, so that a wrong jump to either end would show. Releases on the
    // switch itself or on the bare panel must leave it alone.
    speed.setValue (40.0, juce::dontSendNotification);
    rig.panel.mouseUp (rig.eventAt (speed, 60.0f, 30.0f));
    rig.panel.mouseUp (rig.eventAt (rig.panel, 60.0f, 10.0f));
    EXPECT_EQ (speed.getValue(), 40.0);
    expectOpen (rig);
}

TEST (QorSettingsPanel, IsAlwaysOnTopExactlyWhileVisible)
{
    PanelRig rig;
    EXPECT_TRUE (rig.panel.isAlwaysOnTop());

    // The flag has to follow visibility in both directions, not just be set when the panel is
    // shown.
    rig.panel.setVisible (false);
    EXPECT_FALSE (rig.panel.isAlwaysOnTop());
}

TEST (QorSettingsPanel, PaintsARoundedDarkGradientWithAFaintRim)
{
    PanelRig rig (2.0f);
    const auto image = GuiTest::paintImage (300, 100, 1.0f, [&] (juce::Graphics& g)
                                            { rig.panel.paint (g); });

    // The gradient is lighter in the centre than a quarter of the way from the left edge.
    GuiTest::expectPixelNear (image, 150, 50, juce::Colour (0xff313436));
    GuiTest::expectPixelNear (image, 37, 50, juce::Colour (0xff2b2b2a));
    // The corner radius is 10 units, 20 pixels at this scale, so (1, 1) lies outside the rounded
    // shape.
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 1, 1)); // the rounded corner

    // The rim: the light colour at alpha 0x1a over the background, one s wide at the edge.
    const auto rim = image.getPixelAt (150, 0);
    // The rim is 2 pixels wide here, so row 4 of the same column is past it and shows the
    // background alone.
    const auto inside = image.getPixelAt (150, 4);
    EXPECT_GT (rim.getBrightness(), inside.getBrightness());
}
