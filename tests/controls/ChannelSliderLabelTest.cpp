/*
 * Checks how ChannelSliderLabel passes its geometry to its look and how that look draws the box.
 * The look renders a grey and a light image, and each paint blends them by the level.
 * setBoundsScaled picks the rounded corners and sets redraw; the next paint renders the images and
 * clears the flag, so a test has to paint before it reads them. Level and enabled are written
 * straight to the look and take effect at the next paint without new images.
 */
#include "controls/ChannelSliderLabel.h"
#include "gui/GuiTestSupport.h"

namespace
{
    // A 16 x 50 label (its size at scale 1), empty so no glyph decides a pixel.
    struct LabelFixture : ::testing::Test
    {
        // The last two arguments are the side, which selects the corners, and the scale.
        LabelFixture() { label.setBoundsScaled (0, 0, 16, 50, 0, 1.0f); }

        juce::Image paint() { return GuiTest::paintComponent (label); }

        // Declared before the label, so the scale is in force when the label is constructed and
        // until it is destroyed.
        GuiTest::ScopedGuiScale guiScale { 1.0f };
        ChannelSliderLabel label;
    };

    // The look's four corner flags as one value, clockwise from the top left: { true, false,
    // false, true } rounds the two left corners.
    struct Corners
    {
        bool topLeft, topRight, bottomRight, bottomLeft;
    };

    Corners cornersOf (const ChannelSliderLabel_LAF& look)
    {
        return { look.roundTopLeft, look.roundTopRight, look.roundBottomRight, look.roundBottomLeft };
    }

    bool operator== (const Corners& a, const Corners& b)
    {
        return a.topLeft == b.topLeft && a.topRight == b.topRight && a.bottomRight == b.bottomRight && a.bottomLeft == b.bottomLeft;
    }

    // The rounded corner of the box leaves the image's corner pixel (nearly) empty; a square one
    // fills it (the rim's anti-aliased mitre leaves it a hair short of opaque).
    bool isCornerFilled (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 240; }
}

TEST_F (LabelFixture, TheSideChoosesWhichCornersAreRoundedAndAskForNewImages)
{
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 16, 50));
    EXPECT_TRUE (cornersOf (label.look) == (Corners { true, false, false, true }));

    // Cleared by hand, as nothing has painted yet, so that a set flag can only come from the next
    // call.
    label.look.redraw = false;
    label.setBoundsScaled (4, 6, 16, 50, 1, 1.0f);
    EXPECT_TRUE (label.look.redraw);
    EXPECT_TRUE (cornersOf (label.look) == (Corners { false, true, true, false }));

    // Starting from side 1 makes the check meaningful: falling back to side 0 would round the left
    // corners instead.
    label.setBoundsScaled (4, 6, 16, 50, 2, 1.0f);
    EXPECT_TRUE (cornersOf (label.look) == (Corners { false, true, true, false })) << "side 2 keeps the corners";
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (4, 6, 16, 50));
}

TEST_F (LabelFixture, TheImagesAreTwiceTheLabelsSizeWithTheChosenCornersRounded)
{
    paint();
    auto& look = label.look;
    // 16 x 50 doubled is 32 x 100, so the corner pixels probed below lie at 0 or 31 across and 0
    // or 99 down.
    ASSERT_EQ (look.lightImage.getWidth(), 32);
    ASSERT_EQ (look.lightImage.getHeight(), 100);
    ASSERT_EQ (look.greyImage.getBounds(), look.lightImage.getBounds());
    EXPECT_FALSE (look.redraw);

    for (const auto* image : { &look.lightImage, &look.greyImage })
    {
        EXPECT_FALSE (isCornerFilled (*image, 0, 0));
        EXPECT_FALSE (isCornerFilled (*image, 0, 99));
        EXPECT_TRUE (isCornerFilled (*image, 31, 0));
        EXPECT_TRUE (isCornerFilled (*image, 31, 99));
    }
    // The radii follow the same clockwise order as the flags, and a square corner has radius 0.
    EXPECT_EQ (look.radii, (std::array<float, 4> { 4.0f, 0.0f, 0.0f, 4.0f }));

    label.setBoundsScaled (0, 0, 16, 50, 1, 1.0f);
    paint();
    EXPECT_TRUE (isCornerFilled (look.lightImage, 0, 0));
    EXPECT_FALSE (isCornerFilled (look.lightImage, 31, 0));
    EXPECT_FALSE (isCornerFilled (look.greyImage, 31, 99));

    label.setBoundsScaled (0, 0, 16, 50, 2, 1.0f);
    paint();
    EXPECT_TRUE (isCornerFilled (look.lightImage, 0, 0));
    EXPECT_FALSE (isCornerFilled (look.lightImage, 31, 0)) << "side 2 keeps the previous corners";
}

TEST_F (LabelFixture, TheLevelCrossFadesFromGreyToLightWithoutRendering)
{
    // The first paint renders the images; their pixel data is remembered here and compared at the
    // end, after six more paints.
    paint();
    const auto* lightPixels = label.look.lightImage.getPixelData();
    const auto* greyPixels = label.look.greyImage.getPixelData();

    auto redAt = [this] (float level)
    {
        label.look.level = level;
        // The centre of the 16 x 50 label, far from the rim and the rounded corners.
        return paint().getPixelAt (8, 25);
    };

    const auto grey = redAt (0.0f);
    const auto half = redAt (0.5f);
    const auto light = redAt (1.0f);

    // The gloss darkens both boxes by up to a fifth towards the bottom right.
    EXPECT_NEAR (grey.getRed(), 0x80, 0x10);
    EXPECT_NEAR (light.getRed(), 0xf0, 0x18);
    EXPECT_NEAR (light.getBlue(), 0xc4, 0x18);
    // The plain colours differ by 0xf0 - 0x80 = 0x70 in red; the lower bound of 0x50 leaves room
    // for the gloss.
    EXPECT_GT (light.getRed(), grey.getRed() + 0x50);
    EXPECT_NEAR (half.getRed(), (grey.getRed() + light.getRed()) / 2, 3);
    EXPECT_NEAR (half.getBlue(), (grey.getBlue() + light.getBlue()) / 2, 3);
    EXPECT_EQ (grey.getAlpha(), 255);

    label.look.enabled = false;
    label.look.level = 1.0f;
    const auto dimmed = paint().getPixelAt (8, 25);
    // The second layer covers half of what the first lets through: 1 - 0.5 * 0.5 = 0.75, and 0.75
    // * 255 is about 191.
    EXPECT_NEAR (dimmed.getAlpha(), 191, 3) << "two layers at half opacity";

    label.look.level = 0.0f;
    // At level 0 only the grey layer shows, so the alpha is 0.5 * 255, about 128.
    EXPECT_NEAR (paint().getPixelAt (8, 25).getAlpha(), 128, 2);

    EXPECT_EQ (label.look.lightImage.getPixelData(), lightPixels);
    EXPECT_EQ (label.look.greyImage.getPixelData(), greyPixels);
}

TEST_F (LabelFixture, TheTextRunsAlongTheLabelsHeight)
{
    label.setText ("LEFT", juce::dontSendNotification);
    // The text is part of the cached images, so they have to be rendered after setText.
    label.look.redraw = true;
    paint();

    // The dark pixels of the text on the light image.
    juce::Rectangle<int> ink;
    // The box is light (red near 0xf0), so red below 0x80 marks text; the alpha test skips the
    // see-through corner pixels, whose red may be 0 as well.
    const auto& image = label.look.lightImage;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > 200 && pixel.getRed() < 0x80)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GT (ink.getHeight(), ink.getWidth());
    EXPECT_NEAR (ink.getCentreY(), 50, 4) << "centred along the label";
    EXPECT_TRUE (image.getBounds().reduced (2).contains (ink));
}

TEST_F (LabelFixture, TheLabelRendersAtTheScaleItsEditorGaveIt)
{
    // Another editor of the process was sized last.
    GuiTest::ScopedGuiScale otherEditor { 0.5f };
    label.setBoundsScaled (0, 0, 32, 100, 0, 2.0f);
    paint();

    EXPECT_FLOAT_EQ (label.look.scale, 2.0f);
    // 4 at scale 1 becomes 8 at the label's own scale of 2; the shared scale of 0.5 must not
    // enter.
    EXPECT_EQ (label.look.radii[0], 8.0f);
    EXPECT_FLOAT_EQ (label.look.font.getHeight(), 48.0f);
}

TEST (ChannelSliderLabel, ALabelWithoutAreaDrawsNothing)
{
    // Never given bounds, so its size is 0 x 0. drawLabel is called directly and must leave both
    // the look's image and the cleared target untouched.
    ChannelSliderLabel label;
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    label.look.drawLabel (g, label);

    EXPECT_FALSE (label.look.lightImage.isValid());
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 1, 1));
}
