/*
 * Checks the looks of the sliding switches: hold, look-ahead, meter speed and zoom. Made joins a
 * switch to its look and lays it out; painting it then renders the look's knob, mask and track
 * images if a redraw is due and draws them at the opacities for the current state. Tests read the
 * look's public fields or the painted pixels, and set flags between paints to see their effect.
 * Sizes depend on the GUI scale, so it is set before a switch is made or laid out.
 */
#include "SwitchTestSupport.h"

#include "controls/SlideSwitchLooks.h"
#include "controls/SwitchKinds.h"
#include "processor/Constants.h"

#include <memory>

using namespace SwitchTest;

namespace
{
    // The four tests sort pixels into broad colour groups, so smooth edges and shading do not need
    // exact values.
    bool isLight (juce::Colour c) { return c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 110; }
    bool isAccent (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 60 && c.getGreen() < 140 && c.getBlue() < 80; }
    // A fully transparent pixel has zero in each channel and passes this test and the next one
    // too.
    bool isDark (juce::Colour c) { return c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60; }
    bool isShaded (juce::Colour c) { return c.getRed() < 150; }

    /** A sliding switch with its own look, set up as its owner does, laid out at (0, 0). */
    template <typename Switch, typename Look>
    struct Made
    {
        // The range is set before the value because juce::Slider clamps to the range it has at
        // that moment: 200 set against the default range of 0 to 10 would end as 10. The bounds
        // come last, on a switch that is otherwise set up.
        Made (juce::Range<double> range, double interval, double value, float width, float height = 16.0f)
            : control (std::make_unique<Switch> (look = new Look()))
        {
            configure (*control);
            control->setRange (range, interval);
            control->setValue (value, juce::dontSendNotification);
            control->setSwitchBounds (0.0f, 0.0f, width, height);
        }

        juce::Image paint() { return GuiTest::paintComponent (*control); }

        // Must stay declared before control. The pointer is assigned inside control's initialiser,
        // and with the order reversed the nullptr here would be stored afterwards and wipe it. The
        // switch is handed the look, and nothing here deletes it.
        Look* look = nullptr;
        std::unique_ptr<Switch> control;
    };

    using Hold = Made<SwitchHold, SwitchHold_LAF>;
    using LookAhead = Made<SwitchLookAH, SwitchLAH_LAF>;
    using MonitorSpeed = Made<SwitchMonitorSpeed, SwitchMonitorSpeed_LAF>;
    using Zoom = Made<SwitchZoom, SwitchZoom_LAF>;

    // The right and bottom edges of the area are exclusive, and the test is a plain function
    // pointer so that the colour checks above can be passed by name.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, bool (*test) (juce::Colour))
    {
        auto n = 0;
        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }
}

//==============================================================================
TEST (SlideSwitchLooks, TheKnobTravelsBetweenAQuarterOrATenthOfTheWidthFromEachEnd)
{
    struct Case
    {
        int width;
        bool zoom;
        juce::Rectangle<int> expected;
    };

    // Position and width are rounded separately, halves to the even number. 61 wide gives 15.25
    // and 30.5, so 15 and 30, not the 31 left between two margins of 15. With a tenth at each end,
    // 101 gives 10.1 and 80.8, so 10 and 81, and 25 gives 2.5 and 20, so 2 and 20.
    for (const auto& c : { Case { 60, false, { 15, 0, 30, 16 } }, Case { 61, false, { 15, 0, 30, 16 } },
                           Case { 101, true, { 10, 0, 81, 16 } }, Case { 25, true, { 2, 0, 20, 16 } } })
    {
        SCOPED_TRACE (c.width);
        juce::Slider slider;
        slider.setSize (c.width, 16);
        SwitchHold_LAF hold;
        SwitchZoom_LAF zoom;
        const auto layout = c.zoom ? zoom.getSliderLayout (slider) : hold.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.expected);
        EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    }
}

TEST (SlideSwitchLooks, TheImagesAreRenderedAtTwiceTheSlidersSizeAtTheFirstPaint)
{
    GuiTest::ScopedGuiScale guiScale (2.0f);

    Hold hold ({ 0.0, 200.0 }, 0.01, 0.0, 120.0f, 32.0f);
    EXPECT_FALSE (hold.look->knobImage.isValid()) << "nothing is rendered before the first paint";
    hold.paint();
    EXPECT_FALSE (hold.look->redraw);
    // Half the width less 1: 120 / 2 - 1 = 59. The images have twice that in pixels, 118 by 64,
    // while the track image spans the full width, 240.
    EXPECT_FLOAT_EQ (hold.look->partWidth, 59.0f);
    EXPECT_FLOAT_EQ (hold.look->partHeight, 32.0f);
    EXPECT_FLOAT_EQ (hold.look->renderScale, 2.0f);
    EXPECT_EQ (hold.look->knobImage.getBounds(), juce::Rectangle<int> (0, 0, 118, 64));
    EXPECT_EQ (hold.look->maskImage.getBounds(), juce::Rectangle<int> (0, 0, 118, 64));
    EXPECT_EQ (hold.look->trackImage.getBounds(), juce::Rectangle<int> (0, 0, 240, 64));

    // The zoom look is laid out 2 wider than given and takes that less the gap: 101 at scale 1.
    GuiTest::ScopedGuiScale unitScale (1.0f);
    Zoom zoom ({ -90.0, -6.0 }, 0.01, -42.0, 100.0f);
    zoom.paint();
    // A fifth of the width less 1: 101 / 5 - 1 = 19.2. The knob image is wider than twice that, so
    // for this look the image size does not tell the knob's width.
    EXPECT_NEAR (zoom.look->partWidth, 19.2f, 1.0e-5f);
    EXPECT_EQ (zoom.look->knobImage.getBounds(), juce::Rectangle<int> (0, 0, 100, 32));
    EXPECT_EQ (zoom.look->trackImage.getBounds(), juce::Rectangle<int> (0, 0, 202, 32));
    EXPECT_EQ (zoom.look->partShape.hitArea, juce::Rectangle<int> (0, 0, 19, 16));
    EXPECT_EQ (zoom.look->trackShape.hitArea, juce::Rectangle<int> (0, 0, 100, 16));
}

TEST (SlideSwitchLooks, TheKnobLiesAtTheLeftEndAtTheMinimumAndAtTheRightEndAtTheMaximum)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);

    // Hold: 60 wide, the knob 29 wide centred on 15 or 45. Zoom: 101 wide, the knob 19.2 wide
    // centred on 10 or 91, on a track 100 wide.

    {
        Hold low ({ 0.0, 200.0 }, 0.01, 0.0, 60.0f);
        Hold high ({ 0.0, 200.0 }, 0.01, 200.0, 60.0f);
        const auto atMin = low.paint();
        const auto atMax = high.paint();

        // The knob spans 15 - 14.5 = 0.5 to 29.5 at the minimum and 30.5 to 59.5 at the maximum,
        // so the sampled columns lie just inside its ends.
        for (auto x : { 2, 27 })
            EXPECT_TRUE (isLight (atMin.getPixelAt (x, 8))) << x;
        EXPECT_TRUE (isDark (atMin.getPixelAt (45, 8)));

        for (auto x : { 32, 57 })
            EXPECT_TRUE (isLight (atMax.getPixelAt (x, 8))) << x;
        for (auto x : { 2, 27 })
            EXPECT_TRUE (isAccent (atMax.getPixelAt (x, 8))) << "the bar runs from the left end: " << x;
    }
    {
        Zoom low ({ -90.0, -6.0 }, 0.01, -90.0, 100.0f);
        Zoom high ({ -90.0, -6.0 }, 0.01, -6.0, 100.0f);
        const auto atMin = low.paint();
        const auto atMax = high.paint();

        // Here the knob spans 0.4 to 19.6 at the minimum and 81.4 to 100.6 at the maximum. Columns
        // 21 and 79 are therefore bare track right beside it.
        for (auto x : { 1, 18 })
            EXPECT_TRUE (isLight (atMin.getPixelAt (x, 3))) << x;
        EXPECT_TRUE (isDark (atMin.getPixelAt (21, 8)));

        for (auto x : { 82, 98 })
            EXPECT_TRUE (isLight (atMax.getPixelAt (x, 3))) << x;
        EXPECT_TRUE (isDark (atMax.getPixelAt (79, 8)));
        EXPECT_EQ (countPixels (atMax, { 0, 0, 101, 16 }, isAccent), 0) << "the zoom look has no bar";
    }
}

TEST (SlideSwitchLooks, AtZeroThereIsNoAccentBarAndNoMaskUnderTheKnob)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);

    for (double value : { 0.0, 100.0 })
    {
        SCOPED_TRACE (value);
        Hold hold ({ 0.0, 200.0 }, 0.01, value, 60.0f);
        const auto on = hold.paint();
        // Both sides are truth values: accent pixels must be present for 100 and absent for 0.
        EXPECT_EQ (countPixels (on, on.getBounds(), isAccent) > 0, value > 0.0);

        // With the plug-in off the half-opaque knob shows the half-opaque track through it
        // without the mask (3/4 in all), and is opaque over the mask.
        hold.look->pluginOn = false;
        const auto knobCentre = juce::roundToInt (hold.control->getPositionOfValue (value));
        EXPECT_NEAR (hold.paint().getPixelAt (knobCentre, 8).getAlpha(), value > 0.0 ? 255 : 191, 2);
    }
}

TEST (SlideSwitchLooks, TheLookAheadSwitchDimsWhileOffAndAgainWhileThePluginIsOffAndShowsItsPressedFlag)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);

    struct Case
    {
        bool active, pluginOn, pressed;
        float opacity;
    };
    // The factors multiply: 0.5 while inactive, 0.5 while the plug-in is off and 0.85 while
    // pressed. The last row is 0.5 * 0.5 * 0.85 = 0.2125.
    const Case cases[] {
        { true, true, false, 1.0f },
        { true, true, true, 0.85f },
        { false, true, false, 0.5f },
        { true, false, true, 0.425f },
        { false, false, false, 0.25f },
        { false, false, true, 0.2125f },
    };

    // The knob at full opacity, and the glossy mask alone where the knob's centre goes.
    LookAhead reference ({ 0.0, 100.0 }, 0.01, 60.0, 60.0f);
    reference.look->active = true;
    // The knob's centre travels from 15 to 45 on a switch 60 wide, so 60 of 100 puts it at 15 +
    // 0.6 * 30 = 33. The switches in the loop share size and value, so the same column serves
    // them.
    const auto knobX = juce::roundToInt (reference.control->getPositionOfValue (60.0));
    const auto full = (float) reference.paint().getPixelAt (knobX, 8).getRed();
    // The first paint has already cleared the redraw request, so the emptied image is not rendered
    // again and the second paint shows the mask alone.
    reference.look->knobImage = {};
    const auto mask = (float) reference.paint().getPixelAt (knobX, 8).getRed();
    // The opacity is worked out below by dividing by this difference. Above 150, one step of red
    // is less than 0.007, which leaves room for rounding within the tolerance of 0.012.
    ASSERT_GT (full - mask, 150.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "active " << c.active << ", plug-in on " << c.pluginOn << ", pressed " << c.pressed);

        const auto o = SwitchLAH_LAF::opacities (c.pressed, c.active, c.pluginOn);
        EXPECT_FLOAT_EQ (o.knob, c.opacity);
        EXPECT_FLOAT_EQ (o.bar, c.opacity);
        // Pressing does not dim the track, so its factor leaves out the 0.85.
        EXPECT_FLOAT_EQ (o.track, (c.active ? 1.0f : 0.5f) * (c.pluginOn ? 1.0f : 0.5f));

        // The knob over its opaque mask: the drawn red lies between the mask's and the knob's
        // by the knob's opacity.
        LookAhead lookAhead ({ 0.0, 100.0 }, 0.01, 60.0, 60.0f);
        lookAhead.look->active = c.active;
        lookAhead.look->pluginOn = c.pluginOn;
        lookAhead.control->pressed = c.pressed;
        const auto drawn = lookAhead.paint().getPixelAt (knobX, 8);
        // The look keeps a pointer into the switch, set by the paint above, rather than a copy of
        // the flag.
        EXPECT_EQ (lookAhead.look->pressedFlag, &lookAhead.control->pressed);
        EXPECT_NEAR (((float) drawn.getRed() - mask) / (full - mask), c.opacity, 0.012f);
    }

    // Drawing another kind of switch, the look has no pressed flag to read.
    Made<SwitchHold, SwitchLAH_LAF> other ({ 0.0, 100.0 }, 0.01, 60.0, 60.0f);
    // This switch has a pressed member as well, so the look has to go by the kind of switch and
    // not by the state of the flag.
    other.control->pressed = true;
    other.paint();
    EXPECT_EQ (other.look->pressedFlag, nullptr);
}

TEST (SlideSwitchLooks, HoldMeterSpeedAndZoomOpacities)
{
    struct Case
    {
        bool pressed, pluginOn;
        SlidingSwitch_LAF::Opacities hold, zoom;
    };

    // Pressing dims the knob by 0.85 whether the plug-in is on or off, 0.5 * 0.85 = 0.425 in the
    // latter case. The bar of the hold look dims on pressing just while the plug-in is on, and the
    // track does not react to it.
    for (const auto& c : { Case { false, true, { 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f } },
                           Case { true, true, { 1.0f, 0.85f, 0.85f }, { 1.0f, 1.0f, 0.85f } },
                           Case { false, false, { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f } },
                           Case { true, false, { 0.5f, 0.5f, 0.425f }, { 0.5f, 0.5f, 0.425f } } })
    {
        SCOPED_TRACE (testing::Message() << "pressed " << c.pressed << ", plug-in on " << c.pluginOn);
        const auto hold = SwitchHold_LAF::opacities (c.pressed, c.pluginOn);
        const auto zoom = SwitchZoom_LAF::opacities (c.pressed, c.pluginOn);
        EXPECT_FLOAT_EQ (hold.track, c.hold.track);
        EXPECT_FLOAT_EQ (hold.bar, c.hold.bar);
        EXPECT_FLOAT_EQ (hold.knob, c.hold.knob);
        // The bar's value is left out for the zoom look, which draws no bar.
        EXPECT_FLOAT_EQ (zoom.track, c.zoom.track);
        EXPECT_FLOAT_EQ (zoom.knob, c.zoom.knob);
    }

    // With the plug-in off a bare stretch of track is drawn at half opacity.
    GuiTest::ScopedGuiScale guiScale (1.0f);
    Zoom zoom ({ -90.0, -6.0 }, 0.01, -90.0, 100.0f);
    zoom.look->pluginOn = false;
    // At the minimum the knob ends before column 20, so column 60 shows nothing but track.
    EXPECT_NEAR (zoom.paint().getPixelAt (60, 8).getAlpha(), 128, 2);
}

TEST (SlideSwitchLooks, TheMeterSpeedKnobShowsTheValueACtrlClickSets)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);
    GuiTest::ScopedWallClock clock (t0);

    MonitorSpeed speed ({ 0.0, 100.0 }, 1.0, 0.0, 100.0f);
    speed.control->resetValue = 40.0f;
    // The click at x = 10 lies left of the knob's travel, which starts at 25. A value taken from
    // the pointer would be 0, so 40 shows that the reset value was used.
    speed.control->mouseDown (buttonAt (*speed.control, 10.0f, 8.0f, t0 + 1'000, juce::ModifierKeys::ctrlModifier));
    speed.control->mouseUp (buttonAt (*speed.control, 10.0f, 8.0f, t0 + 1'000, juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ (speed.control->getValue(), 40.0);
    EXPECT_EQ (SwitchMonitorSpeed_LAF::valueText (40.0), "40");

    // The knob (49 wide, centred on 45) carries dark text; a look-ahead knob of the same size
    // has no icon.
    LookAhead plain ({ 0.0, 100.0 }, 1.0, 40.0, 100.0f);
    plain.look->active = true;
    // With its centre on 45 the knob spans 20.5 to 69.5. Columns 24 to 65 and rows 3 to 12 stay
    // clear of its edges, whose shading could otherwise be counted as text.
    const juce::Rectangle<int> knobInside { 24, 3, 42, 10 };
    EXPECT_GT (countPixels (speed.paint(), knobInside, isShaded), 10);
    EXPECT_EQ (countPixels (plain.paint(), knobInside, isShaded), 0);
}

TEST (SlideSwitchLooks, ASwitchTooNarrowForAKnobRendersNoneAndPaintsSafely)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);

    // 1 / 2 - 1 is negative, so there is no knob and no mask, but the track still has a size to
    // render.
    Hold hold ({ 0.0, 200.0 }, 0.01, 100.0, 1.0f);
    hold.paint();
    EXPECT_FALSE (hold.look->knobImage.isValid());
    EXPECT_FALSE (hold.look->maskImage.isValid());
    EXPECT_TRUE (hold.look->trackImage.isValid());

    // 4 wide: the knob image would have room, the knob (4 / 5 - 1) none.
    Zoom zoom ({ -90.0, -6.0 }, 0.01, -42.0, 3.0f);
    zoom.paint();
    EXPECT_FALSE (zoom.look->knobImage.isValid());

    // 2 / 2 - 1 is exactly 0, which also counts as no room.
    MonitorSpeed speed ({ 0.0, 100.0 }, 1.0, 40.0, 2.0f);
    speed.paint();
    EXPECT_FALSE (speed.look->knobImage.isValid());
}

TEST (SlideSwitchLooks, TheKnobFollowsTheSlidersSizeOnlyWhenTheScaleChanges)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);
    Hold hold ({ 0.0, 200.0 }, 0.01, 0.0, 60.0f);
    hold.paint();
    ASSERT_EQ (hold.look->knobImage.getWidth(), 58);

    hold.control->setSwitchBounds (0.0f, 0.0f, 80.0f, 16.0f);
    EXPECT_FALSE (hold.look->redraw) << "the same scale asks for no new images";
    hold.paint();
    // At a width of 80 a new knob would be 39 wide with an image of 78. It stays at 58, because
    // resizing within one scale keeps the images of the first paint.
    EXPECT_EQ (hold.look->knobImage.getWidth(), 58);

    GuiTest::ScopedGuiScale larger (2.0f);
    // The new scale is in force before the bounds are set, since this call is where the look is
    // asked to redraw. The next paint renders a knob of 160 / 2 - 1 = 79, so an image 158 wide.
    hold.control->setSwitchBounds (0.0f, 0.0f, 160.0f, 32.0f);
    EXPECT_TRUE (hold.look->redraw);
    hold.paint();
    EXPECT_EQ (hold.look->knobImage.getWidth(), 158);
    EXPECT_FLOAT_EQ (hold.look->renderScale, 2.0f);
}
