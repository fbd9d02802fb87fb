/*
 * Paints real toggle buttons off screen and checks the resulting pixels, to pin down how the look
 * classes draw, cache and refresh their images. A factory makes a new look, LookedToggle fits it
 * to a button and calls setScale, and paint() then makes the look render an on image and an off
 * image at twice the button's size. Later paints reuse those two images until setScale raises
 * needsRedraw, so a test that alters a caption, size or corner flag must call setScale before it
 * can see the change. The toggle, hover and enabled states and the active flag are read at paint
 * time and need no such call. The show-graph and filter looks are tested apart, since they keep no
 * images.
 */
#include "controls/MainPanelToggleLooks.h"
#include "controls/TopBarButtonLooks.h"
#include "gui/GuiTestSupport.h"
#include "processor/Constants.h"

#include <functional>
#include <memory>

namespace
{
    using LookFactory = std::function<std::unique_ptr<QorTooggleButton_LAF>()>;

    // Each call of the returned function builds a new look, so flags or images changed in one test
    // or loop pass can't leak into the next.
    template <typename Look>
    LookFactory factory()
    {
        return []
        { return std::make_unique<Look>(); };
    }

    struct NamedLook
    {
        // Goes to SCOPED_TRACE in the loops, so that a failure says which look it came from.
        const char* name;
        LookFactory make;
    };

    // Every look that paints from its two cached images.
    const std::vector<NamedLook>& cachedImageLooks()
    {
        // Built on the first call and then shared. It holds factories and not looks, so sharing it
        // between tests carries no painted state along.
        static const std::vector<NamedLook> looks {
            { "caption", factory<QorTooggleButton_LAF>() },
            { "undo", factory<UndoButton_LAF>() },
            { "redo", factory<RedoButton_LAF>() },
            { "A/B", factory<AB_Button_LAF>() },
            { "copy", factory<CopyButton_LAF>() },
            { "settings", factory<SettingsButton_LAF>() },
            { "help", factory<HelpButton_LAF>() },
            { "feedback", factory<FeedbackButton_LAF>() },
            { "side chain", factory<SideChainButton_LAF>() },
            { "channel link", factory<ChannelLinkButton_LAF>() },
            { "bypass", factory<BYPASS_Button_LAF>() },
            { "audition", factory<AuditionButton_LAF>() },
        };
        return looks;
    }

    // The main panel's looks that draw a box over the whole image.
    const std::vector<NamedLook>& fullBoxLooks()
    {
        static const std::vector<NamedLook> looks {
            { "caption", factory<QorTooggleButton_LAF>() },
            { "feedback", factory<FeedbackButton_LAF>() },
            { "side chain", factory<SideChainButton_LAF>() },
            { "channel link", factory<ChannelLinkButton_LAF>() },
            { "audition", factory<AuditionButton_LAF>() },
        };
        return looks;
    }

    /** A juce::ToggleButton wearing a look, sized and given a GUI scale. */
    struct LookedToggle
    {
        // The look is attached before the sizing, and setScale comes last with the same width and
        // height. Use the member look in the body, because newLook is already empty after the
        // move.
        LookedToggle (std::unique_ptr<QorTooggleButton_LAF> newLook, int width, int height, float scale = 1.0f)
            : look (std::move (newLook))
        {
            button.setLookAndFeel (look.get());
            button.setSize (width, height);
            look->setScale ((float) width, (float) height, scale);
        }

        // Detaches the look while both members still exist, so the button never refers to a look
        // that is being destroyed.
        ~LookedToggle() { button.setLookAndFeel (nullptr); }

        /** Paints the button at twice its size, so that one pixel is one pixel of the look's images. */
        juce::Image paint() { return GuiTest::paintComponent (button, 2.0f); }

        // Declared before button on purpose: members are destroyed in reverse order, so the look
        // outlives the button that uses it.
        std::unique_ptr<QorTooggleButton_LAF> look;
        juce::ToggleButton button;
    };

    // The largest difference in a single channel, not the sum, with alpha ignored. For example,
    // 0xff404040 against 0xff434140 gives 3. The channel values promote to int, so a negative
    // difference is fine before std::abs.
    int channelDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }

    /** The first fully opaque pixel of image, scanning rows from the top. */
    std::optional<juce::Point<int>> firstOpaquePixel (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    return juce::Point<int> { x, y };

        // Callers must check for this empty result before using the point, which they do with
        // ASSERT_TRUE.
        return std::nullopt;
    }

    /** Opaque pixels in area that are within 12 per channel of colour. */
    int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // Antialiased edge pixels have an alpha below 255 and are left out, so blended
                // edge colours can't be mistaken for the colour sought.
                if (pixel.getAlpha() == 255 && channelDistance (pixel, colour) <= 12)
                    ++count;
            }
        return count;
    }

    bool isEntirelyTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
}

// The size is odd and not square, so swapped sides or a wrong factor would show: 31 x 17 must give
// 62 x 34. One paint has to produce both images, although the button shows one of them, and then
// clear needsRedraw.
TEST (ToggleLooks, EveryCachedLookRendersBothImagesAtTwiceTheButtonSize)
{
    for (const auto& kind : cachedImageLooks())
    {
        SCOPED_TRACE (kind.name);
        LookedToggle toggle (kind.make(), 31, 17);
        toggle.paint();

        EXPECT_EQ (toggle.look->onImage.getBounds(), juce::Rectangle<int> (0, 0, 62, 34));
        EXPECT_EQ (toggle.look->offImage.getBounds(), juce::Rectangle<int> (0, 0, 62, 34));
        EXPECT_EQ (toggle.look->imageBounds, juce::Rectangle<float> (0.0f, 0.0f, 62.0f, 34.0f));
        EXPECT_FALSE (toggle.look->needsRedraw.load());
    }
}

TEST (ToggleLooks, PressedAndInactiveSetTheOpacityAndHoverChangesNothing)
{
    struct Case
    {
        juce::Button::ButtonState state;
        bool active;
        // Alpha expected at a pixel that is opaque in the images. 217 is about 0.85 of 255 and 128
        // about half; pressed and inactive together multiply, 0.85 x 0.5 x 255 = 108.4, hence 108.
        int alpha;
    };
    const Case cases[] {
        { juce::Button::buttonNormal, true, 255 },
        { juce::Button::buttonOver, true, 255 },
        { juce::Button::buttonDown, true, 217 },
        { juce::Button::buttonNormal, false, 128 },
        { juce::Button::buttonOver, false, 128 },
        { juce::Button::buttonDown, false, 108 },
    };

    for (const auto& kind : cachedImageLooks())
    {
        SCOPED_TRACE (kind.name);
        LookedToggle toggle (kind.make(), 40, 40, 2.0f);
        // The probe pixel is found once, before the cases dim the button. Searching again in an
        // inactive case would find nothing, as no pixel would reach alpha 255.
        const auto opaque = firstOpaquePixel (toggle.paint());
        ASSERT_TRUE (opaque.has_value());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "state " << (int) c.state << ", active " << c.active);
            toggle.button.setState (c.state);
            // Takes effect at the next paint without setScale, because the opacity is applied when
            // the cached image is drawn and is not part of it.
            toggle.look->active = c.active;
            EXPECT_NEAR (toggle.paint().getPixelAt (opaque->x, opaque->y).getAlpha(), c.alpha, 1);
        }
    }
}

TEST (ToggleLooks, CaptionBoxIsLightWhileOnAndGreyWhileOffWithTheTextInDark)
{
    LookedToggle toggle (std::make_unique<QorTooggleButton_LAF>(), 60, 20);
    // Must come before the first paint, as the caption is drawn into the cached images.
    toggle.button.setButtonText ("M/S");
    // In the 120 x 40 image: halfway down, and far enough left to hit the box and miss the centred
    // caption.
    const juce::Point<int> besideTheText { 12, 20 };

    for (bool on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        toggle.button.setToggleState (on, juce::dontSendNotification);
        const auto image = toggle.paint();
        const auto box = image.getPixelAt (besideTheText.x, besideTheText.y);

        EXPECT_EQ (box.getAlpha(), 255);
        // Two bounds are used together: close to the expected colour and clearly away from the
        // other one, so a shade in between would fail.
        EXPECT_LT (channelDistance (box, on ? lightColour : greyColour), 30);
        EXPECT_GT (channelDistance (box, on ? greyColour : lightColour), 60);
        // The middle third of the image, x 40 to 79 and y 8 to 31, where the centred caption lies.
        EXPECT_GT (countPixelsNear (image, { 40, 8, 40, 24 }, darkColour), 0) << "the caption";
    }
}

TEST (ToggleLooks, CaptionLongerThanTheBoxStaysInsideIt)
{
    LookedToggle toggle (std::make_unique<QorTooggleButton_LAF>(), 30, 16);
    toggle.button.setButtonText ("A caption far too long for its box");
    const auto image = toggle.paint();

    EXPECT_GT (countPixelsNear (image, image.getBounds(), darkColour), 0);
    // The rounded corner must stay clear, so a caption spilling over the box would show here.
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 0, 0));
}

TEST (ToggleLooks, CornerFlagsRoundTheirCornerFromTheNextRenderingOn)
{
    struct Corner
    {
        // A pointer to member, so that one loop can read the flag belonging to each pixel it
        // checks.
        bool QorTooggleButton_LAF::*flag;
        juce::Point<int> pixel; // in a 60 x 32 image
    };
    const Corner corners[] {
        { &QorTooggleButton_LAF::roundTopLeft, { 0, 0 } },
        { &QorTooggleButton_LAF::roundTopRight, { 59, 0 } },
        { &QorTooggleButton_LAF::roundBottomRight, { 59, 31 } },
        { &QorTooggleButton_LAF::roundBottomLeft, { 0, 31 } },
    };

    for (const auto& kind : fullBoxLooks())
    {
        SCOPED_TRACE (kind.name);
        LookedToggle toggle (kind.make(), 30, 16);

        auto image = toggle.paint();
        // The flags haven't been touched yet, so this also fixes the default: all four corners
        // start rounded.
        for (const auto& corner : corners)
            EXPECT_TRUE (GuiTest::isTransparentAt (image, corner.pixel.x, corner.pixel.y));

        // Clears two diagonally opposite flags, so that a mix-up of left and right or of top and
        // bottom would show.
        toggle.look->roundTopLeft = toggle.look->roundBottomRight = false;
        image = toggle.paint();
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 0, 0)) << "flags wait for setScale";

        // Same size and scale as before; the call is still needed, since it is what marks the
        // images for rendering again.
        toggle.look->setScale (30.0f, 16.0f, 1.0f);
        image = toggle.paint();
        for (const auto& corner : corners)
        {
            // The expectation follows the flag itself: top left and bottom right are now square,
            // the other two still rounded.
            const auto alpha = image.getPixelAt (corner.pixel.x, corner.pixel.y).getAlpha();

            // A path edge on the image's last column leaves it a hair short of opaque.
            if ((*toggle.look).*corner.flag)
                EXPECT_EQ (alpha, 0) << "rounded corner at " << corner.pixel.toString();
            else
                EXPECT_GT (alpha, 248) << "square corner at " << corner.pixel.toString();
        }

        // Together with the two cleared earlier, no rounded corner is left.
        toggle.look->roundTopRight = toggle.look->roundBottomLeft = false;
        toggle.look->setScale (30.0f, 16.0f, 1.0f);
        image = toggle.paint();
        for (const auto& corner : corners)
            EXPECT_GT (image.getPixelAt (corner.pixel.x, corner.pixel.y).getAlpha(), 248) << "square corners";
    }
}

TEST (ToggleLooks, SizeAndTextChangesKeepTheImagesUntilSetScale)
{
    LookedToggle toggle (std::make_unique<QorTooggleButton_LAF>(), 30, 16);
    toggle.button.setButtonText ("Auto");
    toggle.paint();
    // Copies of a juce::Image share their pixel data, and == compares that data's identity, not
    // its pixels. Equality below therefore means that nothing was rendered again. Holding the
    // copies also keeps the old data alive, so a new image can't take its address and compare
    // equal.
    const auto firstOn = toggle.look->onImage;
    const auto firstOff = toggle.look->offImage;

    toggle.button.setSize (50, 20);
    toggle.button.setButtonText ("Other");
    toggle.paint();
    EXPECT_TRUE (toggle.look->onImage == firstOn);
    EXPECT_TRUE (toggle.look->offImage == firstOff);
    // Still twice the first width of 30, although the button is now 50 wide.
    EXPECT_EQ (toggle.look->onImage.getWidth(), 60);

    // The zero sizes show that the image size comes from the button at the next paint and not from
    // these arguments: 50 x 20 gives 100 x 40, and the scale of 1.5 doesn't enter into it.
    toggle.look->setScale (0.0f, 0.0f, 1.5f);
    EXPECT_TRUE (toggle.look->needsRedraw.load());
    EXPECT_EQ (toggle.look->scale, 1.5f);
    toggle.paint();
    EXPECT_FALSE (toggle.look->onImage == firstOn);
    EXPECT_EQ (toggle.look->onImage.getBounds(), juce::Rectangle<int> (0, 0, 100, 40));
}

TEST (ToggleLooks, ToggleableButtonsShowTheirStateAndOthersAlwaysTheOnImage)
{
    struct Case
    {
        bool toggleable, on;
        bool showsOnImage;
    };
    // A button that can't be toggled shows the on image even when its toggle state is off, as in
    // the third case.
    const Case cases[] { { true, true, true }, { true, false, false }, { false, false, true }, { false, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "toggleable " << c.toggleable << ", on " << c.on);
        LookedToggle toggle (std::make_unique<HelpButton_LAF>(), 27, 27, 2.0f);
        // Both calls are needed: JUCE treats a button as toggleable if either setting is on, and a
        // juce::ToggleButton starts with clicking toggles on.
        toggle.button.setClickingTogglesState (c.toggleable);
        toggle.button.setToggleable (c.toggleable);
        toggle.button.setToggleState (c.on, juce::dontSendNotification);

        const auto image = toggle.paint();
        // Taken from the on image but read in the off image too, which works because the symbol
        // has the same shape in both.
        const auto pixel = firstOpaquePixel (toggle.look->onImage);
        ASSERT_TRUE (pixel.has_value());
        const auto shown = c.showsOnImage ? toggle.look->onImage : toggle.look->offImage;
        // Compares with the cached image exactly, then with the colour, so on and off images that
        // were swapped while rendering would fail as well.
        EXPECT_EQ (image.getPixelAt (pixel->x, pixel->y), shown.getPixelAt (pixel->x, pixel->y));
        EXPECT_LT (channelDistance (image.getPixelAt (pixel->x, pixel->y), c.showsOnImage ? lightColour : greyColour), 3);
    }
}

TEST (ToggleLooks, UndoRedoAndCopyShowTheirEnabledStateWhateverTheToggle)
{
    const NamedLook looks[] {
        { "undo", factory<UndoButton_LAF>() },
        { "redo", factory<RedoButton_LAF>() },
        { "copy", factory<CopyButton_LAF>() },
    };

    for (const auto& kind : looks)
    {
        SCOPED_TRACE (kind.name);
        // Declared before toggle, so the button is destroyed first and leaves its parent while the
        // parent still exists. The parent doesn't own it.
        juce::Component parent;
        LookedToggle toggle (kind.make(), 50, 30, 2.0f);
        parent.addAndMakeVisible (toggle.button);
        toggle.paint();
        const auto pixel = firstOpaquePixel (toggle.look->onImage);
        ASSERT_TRUE (pixel.has_value());

        // Paints anew on each call, so it reflects the enabled state at that moment, always at the
        // same pixel of the symbol.
        const auto shownColour = [&]
        {
            return toggle.paint().getPixelAt (pixel->x, pixel->y);
        };

        for (bool on : { false, true })
        {
            SCOPED_TRACE (on ? "toggle on" : "toggle off");
            toggle.button.setToggleState (on, juce::dontSendNotification);

            toggle.button.setEnabled (true);
            EXPECT_LT (channelDistance (shownColour(), lightColour), 3);

            toggle.button.setEnabled (false);
            EXPECT_LT (channelDistance (shownColour(), greyColour), 3);

            // The button itself is enabled again, so the grey that follows can come from the
            // parent alone. The parent is enabled again at the end, or the next pass would start
            // grey.
            toggle.button.setEnabled (true);
            parent.setEnabled (false);
            EXPECT_LT (channelDistance (shownColour(), greyColour), 3) << "a disabled parent";
            parent.setEnabled (true);
        }
    }
}

TEST (ToggleLooks, RedoArrowIsTheUndoArrowMirrored)
{
    LookedToggle undo (std::make_unique<UndoButton_LAF>(), 40, 30, 2.0f);
    LookedToggle redo (std::make_unique<RedoButton_LAF>(), 40, 30, 2.0f);
    undo.paint();
    redo.paint();

    const auto& left = undo.look->onImage;
    const auto& right = redo.look->onImage;
    const auto width = left.getWidth();
    int opaque = 0;

    for (int y = 0; y < left.getHeight(); ++y)
        for (int x = 0; x < width; ++x)
        {
            // Column x pairs with width - 1 - x, for example 32 with 47 in the 80 pixel wide
            // image. The tolerance of 12 allows for antialiasing that differs slightly between the
            // two sides.
            EXPECT_NEAR (left.getPixelAt (x, y).getAlpha(), right.getPixelAt (width - 1 - x, y).getAlpha(), 12)
                << "at " << x << ", " << y;
            opaque += left.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
        }

    // Two blank images would also mirror each other perfectly, so this makes sure that something
    // was drawn.
    EXPECT_GT (opaque, 50);

    // Undo's head points left from the middle of the top edge, its tip at a quarter of the width
    // (80 x 60 image: tip (20, 17.1), base at x = 40, 20 pixels wide), above and below the body.
    EXPECT_GT (left.getPixelAt (32, 12).getAlpha(), 200) << "undo's head";
    // At x = 32 the head is 12/20 of the way to its base and so reaches 6 pixels to each side of
    // 17.1, from y 11.1 to 23.1, which takes in row 12. The mirrored column 47 is empty there, so
    // an arrow that is symmetric in itself can't pass.
    EXPECT_EQ (left.getPixelAt (width - 1 - 32, 12).getAlpha(), 0) << "only the body at the right";
}

TEST (ToggleLooks, ABLightensTheSelectedLetter)
{
    LookedToggle toggle (std::make_unique<AB_Button_LAF>(), 50, 30, 2.0f);
    // Integer division makes this 33 pixels wide: A is sought in x 0 to 32 and B in 67 to 99. The
    // middle is left unchecked.
    const auto third = juce::Rectangle<int> (0, 0, 100 / 3, 60);
    const auto rightThird = third.withX (100 - 100 / 3);

    toggle.button.setToggleState (false, juce::dontSendNotification);
    auto image = toggle.paint();
    EXPECT_GT (countPixelsNear (image, third, lightColour), 20) << "A selected";
    EXPECT_EQ (countPixelsNear (image, rightThird, lightColour), 0);
    EXPECT_GT (countPixelsNear (image, rightThird, greyColour), 20);

    toggle.button.setToggleState (true, juce::dontSendNotification);
    image = toggle.paint();
    EXPECT_EQ (countPixelsNear (image, third, lightColour), 0) << "B selected";
    EXPECT_GT (countPixelsNear (image, third, greyColour), 20);
    EXPECT_GT (countPixelsNear (image, rightThird, lightColour), 20);
}

TEST (ToggleLooks, CogWheelHasAHoleAndStaysAtTheLeftOfAWideButton)
{
    // The same pixels are checked for a square and a wide button, so the wheel must take its size
    // and place from the height and not move to the centre of the wider one.
    for (int width : { 27, 60 })
    {
        SCOPED_TRACE (width);
        LookedToggle toggle (std::make_unique<SettingsButton_LAF>(), width, 27);
        toggle.button.setToggleState (true, juce::dontSendNotification);
        const auto image = toggle.paint();

        // Image height 54: c = 30, hole radius 7.5, inner radius 10, outer radius 14.3, centre (27, 27).
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 27, 27)) << "the hole";
        // Nine pixels above the centre, which lies between the hole radius of 7.5 and the inner
        // radius of 10. The later check at 16 lies beyond the outer radius of 14.3.
        EXPECT_EQ (image.getPixelAt (27, 27 - 9).getAlpha(), 255) << "between the hole and the notches";
        EXPECT_LT (channelDistance (image.getPixelAt (27, 27 - 9), lightColour), 3);
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 27 + 16, 27)) << "outside the teeth";
    }
}

TEST (ToggleLooks, BypassBoxKeepsItsPlaceWhateverTheButtonSize)
{
    for (int size : { 36, 50 })
    {
        SCOPED_TRACE (size);
        LookedToggle toggle (std::make_unique<BYPASS_Button_LAF>(), size, size);
        toggle.paint();

        // The box covers (8, 8, 56, 56) of the image, (4, 4, 28, 28) of the button.
        const auto image = GuiTest::paintComponent (toggle.button, 1.0f);
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 3, 3));
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 3, 18));
        EXPECT_EQ (image.getPixelAt (5, 18).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (31, 18).getAlpha(), 255);
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 32, 18));
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 18, 33));
    }
}

TEST (ToggleLooks, MainPanelIconsAreDarkInsideTheirBox)
{
    const NamedLook looks[] {
        { "feedback", factory<FeedbackButton_LAF>() },
        { "side chain", factory<SideChainButton_LAF>() },
        { "channel link", factory<ChannelLinkButton_LAF>() },
        { "bypass", factory<BYPASS_Button_LAF>() },
        { "audition", factory<AuditionButton_LAF>() },
    };

    for (const auto& kind : looks)
    {
        SCOPED_TRACE (kind.name);
        LookedToggle toggle (kind.make(), 36, 36, 1.0f);
        toggle.paint();

        for (const auto* image : { &toggle.look->onImage, &toggle.look->offImage })
        {
            // The 72 x 72 image less a margin of 12 on each side, so the dark pixels counted
            // belong to the icon.
            const auto inner = juce::Rectangle<int> (12, 12, 48, 48);
            EXPECT_GT (countPixelsNear (*image, inner, darkColour), 10);
            // getBounds returns a copy, so removeFromTop cuts the strip of rows 0 to 5 from that
            // copy and leaves the image alone.
            EXPECT_EQ (countPixelsNear (*image, image->getBounds().removeFromTop (6), darkColour), 0)
                << "nothing dark along the edge";
        }
    }
}

TEST (ToggleLooks, ShowGraphWedgeTurnsWithTheStateAndTakesTheHoverColour)
{
    LookedToggle toggle (std::make_unique<ShowGraphButton_LAF>(), 20, 30);
    // Would halve the opacity of a look with cached images. The colours expected below stay opaque
    // until the button is pressed, so this look must not respond to the flag.
    toggle.look->active = false;

    const auto paintAtButtonSize = [&]
    { return GuiTest::paintComponent (toggle.button, 1.0f); };

    // Off: the wide end is at the left, so near the top only the left is covered.
    auto image = paintAtButtonSize();
    GuiTest::expectPixelNear (image, 10, 15, juce::Colour (0xff404040), 1);
    // Columns 6 and 13 mirror each other in the 20 pixel width (19 - 6 = 13), so the two checks
    // swap results when the wedge turns.
    EXPECT_EQ (image.getPixelAt (6, 3).getAlpha(), 255);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 13, 3));

    toggle.button.setToggleState (true, juce::dontSendNotification);
    image = paintAtButtonSize();
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 6, 3));
    EXPECT_EQ (image.getPixelAt (13, 3).getAlpha(), 255);

    // The middle pixel is covered whichever way the wedge points, so just the colour changes here.
    // Pressing keeps the hover colour and lowers its alpha to 0xbf, about three quarters.
    toggle.button.setState (juce::Button::buttonOver);
    GuiTest::expectPixelNear (paintAtButtonSize(), 10, 15, juce::Colour (0xffffe700), 1);

    toggle.button.setState (juce::Button::buttonDown);
    GuiTest::expectPixelNear (paintAtButtonSize(), 10, 15, juce::Colour (0xbfffe700), 2);

    // After all these paints neither image exists: this look draws directly, which is why it needs
    // no setScale to follow the state.
    EXPECT_FALSE (toggle.look->onImage.isValid());
    EXPECT_FALSE (toggle.look->offImage.isValid());
}

TEST (ToggleLooks, FilterButtonLookPaintsNothing)
{
    LookedToggle toggle (std::make_unique<FILTER_Button_LAF>(), 30, 16);

    // Covers the six combinations of mouse state and toggle state, as a look could paint in just
    // one of them.
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        for (bool on : { false, true })
        {
            toggle.button.setState (state);
            toggle.button.setToggleState (on, juce::dontSendNotification);
            EXPECT_TRUE (isEntirelyTransparent (toggle.paint()));
        }

    EXPECT_FALSE (toggle.look->onImage.isValid());
}

TEST (ToggleLooks, AButtonWithoutAreaMakesNoImagesAndRendersOnceItHasOne)
{
    for (const auto& kind : cachedImageLooks())
    {
        SCOPED_TRACE (kind.name);
        // One zero side is enough to leave the button without area.
        LookedToggle toggle (kind.make(), 0, 16);
        // Lowered by hand, so that finding it raised below proves that renderStateImages raised it
        // and that it wasn't left over from setScale.
        toggle.look->needsRedraw = false;
        toggle.look->renderStateImages (toggle.button);

        EXPECT_FALSE (toggle.look->onImage.isValid());
        EXPECT_FALSE (toggle.look->offImage.isValid());
        EXPECT_TRUE (toggle.look->needsRedraw.load());

        // No setScale follows: the flag left raised by the failed attempt is what makes the next
        // paint render, at 2 x 30 = 60 pixels wide.
        toggle.button.setSize (30, 16);
        toggle.paint();
        EXPECT_EQ (toggle.look->onImage.getWidth(), 60);
    }
}
