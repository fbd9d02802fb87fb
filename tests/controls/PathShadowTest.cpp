/*
 * Checks drop and inner shadows by painting one rectangle into a small image and reading the
 * pixels back. drawShadow hands the same shape to drawOuter or drawInner, while the tests vary
 * colour, offset, blur radius, spread and clip. The rectangle covers columns 20 to 49 and rows 20
 * to 39, and the expected positions are counted from those edges.
 */
#include "controls/PathShadow.h"

#include "gui/GuiTestSupport.h"

namespace
{
    juce::Path square()
    {
        juce::Path path;
        path.addRectangle (20.0f, 20.0f, 30.0f, 20.0f);
        return path;
    }

    // The clip defaults to the full 70 by 60 image. It is reduced before the shadow is drawn, so
    // the shadow code works against the smaller clip rather than having its result cropped
    // afterwards.
    juce::Image drawShadow (const PathShadow& shadow, bool inner, juce::Rectangle<int> clip = { 0, 0, 70, 60 })
    {
        return GuiTest::paintImage (70, 60, 1.0f, [&] (juce::Graphics& g)
                                    {
            g.reduceClipRegion (clip);
            if (inner)
                shadow.drawInner (g, square());
            else
                shadow.drawOuter (g, square()); });
    }

    int countPainted (const juce::Image& image)
    {
        // Any alpha above zero counts, so a faint blurred fringe weighs as much as a solid pixel.
        int painted = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
        return painted;
    }

    const auto black = juce::Colours::black;
}

TEST (PathShadow, WithoutBlurTheDropShadowIsTheMovedShape)
{
    const auto image = drawShadow ({ black, 3, 2, 0, 0 }, false);

    // Moved by 3 and 2, the shape covers columns 23 to 52 and rows 22 to 41. Its two opposite
    // corner pixels are solid and the columns next to them stay clear; the count of 600 rules out
    // stray pixels elsewhere.
    GuiTest::expectPixelNear (image, 23, 22, black, 0);
    GuiTest::expectPixelNear (image, 52, 41, black, 0);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 22, 22));
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 53, 41));
    EXPECT_EQ (countPainted (image), 30 * 20);
}

TEST (PathShadow, ABlurredDropShadowIsAHaloAroundAndUnderTheShape)
{
    const auto image = drawShadow ({ black, 0, 0, 4, 0 }, false);

    // The centre is 10 rows from the nearest edge, out of reach of a blur of 4, so it keeps full
    // alpha.
    EXPECT_EQ (image.getPixelAt (35, 30).getAlpha(), 255);
    const auto justOutside = image.getPixelAt (18, 30).getAlpha();
    EXPECT_GT (justOutside, 0);
    EXPECT_LT (justOutside, 128);
    EXPECT_GT (image.getPixelAt (20, 30).getAlpha(), justOutside);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 14, 30)); // beyond the radius
    EXPECT_EQ (image.getPixelAt (18, 30), image.getPixelAt (51, 30)); // symmetric
}

TEST (PathShadow, RadiusOneBlursAsTwo)
{
    for (bool inner : { false, true })
    {
        const auto one = drawShadow ({ black, 1, 1, 1, 0 }, inner);
        const auto two = drawShadow ({ black, 1, 1, 2, 0 }, inner);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 70; ++x)
                ASSERT_EQ (one.getPixelAt (x, y), two.getPixelAt (x, y)) << x << ", " << y;
    }
}

TEST (PathShadow, SpreadOneGrowsADropShadowButNotAnInnerShadow)
{
    const auto plainDrop = drawShadow ({ black, 0, 0, 0, 0 }, false);
    const auto spreadDrop = drawShadow ({ black, 0, 0, 0, 1 }, false);
    EXPECT_TRUE (GuiTest::isTransparentAt (plainDrop, 19, 30));
    GuiTest::expectPixelNear (spreadDrop, 19, 30, black, 0);
    EXPECT_TRUE (GuiTest::isTransparentAt (spreadDrop, 18, 30));

    const auto plainInner = drawShadow ({ black, 2, 2, 0, 0 }, true);
    const auto spreadInner = drawShadow ({ black, 2, 2, 0, 1 }, true);
    const auto spreadTwoInner = drawShadow ({ black, 2, 2, 0, 2 }, true);
    EXPECT_EQ (countPainted (plainInner), countPainted (spreadInner));
    EXPECT_GT (countPainted (spreadTwoInner), countPainted (plainInner));
}

TEST (PathShadow, AnInnerShadowNeverPaintsOutsideThePath)
{
    // The last two offsets move the shape completely off itself: -40 puts it at columns -20 to 9,
    // and 80 at columns 100 to 129, beyond the image. The first pair gives the list its element
    // type, and the plain braces convert to it.
    for (auto [dx, dy] : { std::pair { 0, 0 }, { 5, 3 }, { -6, 4 }, { 3, -7 }, { -40, -40 }, { 80, 0 } })
    {
        SCOPED_TRACE (juce::String (dx) + ", " + juce::String (dy));
        const auto image = drawShadow ({ black, dx, dy, 4, 3 }, true);

        for (int y = 0; y < 60; ++y)
        {
            for (int x = 0; x < 70; ++x)
            {
                const bool outside = x < 20 || x >= 50 || y < 20 || y >= 40;
                ASSERT_TRUE (! outside || GuiTest::isTransparentAt (image, x, y)) << x << ", " << y;
            }
        }

        // Without this the loop above would also pass on an image with nothing painted at all.
        EXPECT_GT (countPainted (image), 0);
    }
}

TEST (PathShadow, WithoutOffsetAnInnerShadowIsABandAlongTheEdge)
{
    const auto image = drawShadow ({ black, 0, 0, 4, 0 }, true);

    EXPECT_GT (image.getPixelAt (20, 30).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (20, 30).getAlpha(), image.getPixelAt (22, 30).getAlpha());
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 35, 30));
    // Columns 20 and 49 are the first and last inside the shape, so they mirror each other.
    EXPECT_EQ (image.getPixelAt (20, 30), image.getPixelAt (49, 30));
}

TEST (PathShadow, AShadowCutToTwoPixelsOrLessOrToNothingPaintsNothing)
{
    // The square starts at x = 20, right of the clip; with a radius of 3 its area (from x = 16)
    // and the clip's (to x = 18) overlap by 2 pixels.
    const auto nearClip = drawShadow ({ black, 0, 0, 3, 0 }, false, { 0, 0, 14, 60 });
    EXPECT_EQ (countPainted (nearClip), 0);

    // The empty braces are a rectangle without area, not a request for the default clip.
    const auto emptyClip = drawShadow ({ black, 0, 0, 3, 2 }, true, {});
    EXPECT_EQ (countPainted (emptyClip), 0);

    const auto emptyPath = GuiTest::paintImage (70, 60, 1.0f, [] (juce::Graphics& g)
                                                {
        const PathShadow shadow { black, 0, 0, 5, 2 };
        shadow.drawOuter (g, {});
        shadow.drawInner (g, {}); });
    EXPECT_EQ (countPainted (emptyPath), 0);
}

TEST (PathShadow, TheShadowTakesItsColour)
{
    const auto colour = juce::Colour (0xff2080c0);
    const auto image = drawShadow ({ colour, 0, 0, 0, 0 }, false);
    GuiTest::expectPixelNear (image, 35, 30, colour, 0);
}
