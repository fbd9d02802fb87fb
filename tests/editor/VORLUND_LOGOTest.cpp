/*
 * Checks that the logo renders a wide and a square image at twice the display size, keeps them
 * until its dirty flag is set, and draws the one that placementMode selects. Painting triggers the
 * rendering, except in the first test, which calls renderImages itself. The images are judged by
 * counting their fully opaque pixels through opaqueAndYellow.
 */
#include "gui/GuiTestSupport.h"

#include "editor/VORLUND_LOGO.h"

namespace
{
    /** The pixels of image that are fully opaque, and how many of those are the mark's yellow. */
    std::pair<int, int> opaqueAndYellow (const juce::Image& image)
    {
        // Partly transparent edge pixels are left out, because smoothing changes their stored
        // colour. If the two counts are equal, no other solid colour was drawn.
        int opaque = 0, yellow = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 0xff)
                {
                    ++opaque;
                    yellow += c == juce::Colour (0xffffe700) ? 1 : 0;
                }

        return { opaque, yellow };
    }
}

TEST (VORLUND_LOGO, RendersBothImagesAtTwiceTheDisplaySizeRoundedToEven)
{
    struct Case
    {
        float s;
        int wideWidth, wideHeight, squareSide;
    };

    // At 1.25: 217.5 rounds to 218 and 62.5 to 62.
    for (const auto& c : { Case { 1.0f, 174, 50, 100 }, Case { 1.25f, 218, 62, 125 }, Case { 2.0f, 348, 100, 200 } })
    {
        SCOPED_TRACE (c.s);
        GuiTest::ScopedGuiScale guiScale { c.s };
        VORLUND_LOGO logo;
        logo.renderImages();

        EXPECT_EQ (logo.wideImage.getBounds(), juce::Rectangle<int> (c.wideWidth, c.wideHeight));
        EXPECT_EQ (logo.squareImage.getBounds(), juce::Rectangle<int> (c.squareSide, c.squareSide));

        for (auto* image : { &logo.wideImage, &logo.squareImage })
        {
            EXPECT_EQ (image->getFormat(), juce::Image::ARGB);
            const auto [opaque, yellow] = opaqueAndYellow (*image);
            // At least a twentieth of the pixels must be solid, 435 of 174 by 50, so an empty
            // image cannot pass the colour check with 0 equal to 0.
            EXPECT_GT (opaque, image->getWidth() * image->getHeight() / 20);
            EXPECT_EQ (yellow, opaque);
            EXPECT_TRUE (GuiTest::isTransparentAt (*image, 0, 0));
        }
    }
}

TEST (VORLUND_LOGO, RendersOnlyWhenDirtyAndClearsTheFlag)
{
    GuiTest::ScopedGuiScale guiScale { 1.0f };
    VORLUND_LOGO logo;
    logo.setSize (87, 25);
    EXPECT_TRUE (logo.dirty.load());

    GuiTest::paintComponent (logo);
    EXPECT_FALSE (logo.dirty.load());
    // The copies share the pixel data and keep it alive, so a newly rendered image cannot end up
    // at the same address and compare as equal.
    const auto wide = logo.wideImage, square = logo.squareImage;
    // Two null images also compare as equal, which would make the next checks meaningless.
    ASSERT_TRUE (wide.isValid());

    GuiTest::paintComponent (logo);
    EXPECT_TRUE (logo.wideImage == wide); // the same pixel data: nothing rendered
    EXPECT_TRUE (logo.squareImage == square);

    logo.dirty = true;
    GuiTest::paintComponent (logo);
    EXPECT_FALSE (logo.wideImage == wide);
    EXPECT_FALSE (logo.squareImage == square);
}

TEST (VORLUND_LOGO, DrawsTheImageOfItsModeAtHalfSize)
{
    GuiTest::ScopedGuiScale guiScale { 1.0f };

    struct Case
    {
        int mode, width, height;
        bool drawsSomething;
    };

    // Mode 1 draws the wide image, mode 0 the square one, and mode 2 nothing.
    for (const auto& c : { Case { 1, 87, 25, true }, Case { 0, 50, 50, true }, Case { 2, 87, 25, false } })
    {
        SCOPED_TRACE (c.mode);
        VORLUND_LOGO logo;
        logo.placementMode = c.mode;
        logo.setSize (c.width, c.height);

        // Painted at twice the size, the image's own pixels come out one to one.
        const auto image = GuiTest::paintComponent (logo, 2.0f);
        const auto [opaque, yellow] = opaqueAndYellow (image);
        EXPECT_EQ (opaque > 0, c.drawsSomething);
        EXPECT_EQ (yellow, opaque);

        if (c.drawsSomething)
        {
            const auto& source = c.mode == 0 ? logo.squareImage : logo.wideImage;
            // Equal counts show that the right image was drawn whole and without resampling, which
            // would have softened its edges.
            EXPECT_EQ (opaque, opaqueAndYellow (source).first);
        }
    }
}
