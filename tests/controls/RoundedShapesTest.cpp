/*
 * Checks the drawing of rectangles with separately rounded corners, filled or outlined, with
 * optional gloss and rim. Some tests build a RoundedCornersPath through makeShape and paint it
 * with drawPath, which allows gloss and rim one at a time; others call drawRoundedCornersRect,
 * where a single flag turns on both. The usual area covers columns 10 to 49 and rows 10 to 39, and
 * pixels are sampled just inside and just outside its edges.
 */
#include "controls/RoundedShapes.h"

#include "gui/GuiTestSupport.h"

namespace
{
    const auto shapeColour = juce::Colour (0xff808080);

    juce::Image drawPath (const RoundedCornersPath& shape, bool withGradient = false, bool withRim = false)
    {
        return GuiTest::paintImage (60, 50, 1.0f, [&] (juce::Graphics& g)
                                    {
            g.setColour (shapeColour);
            shape.draw (g, withGradient, withRim); });
    }

    RoundedCornersPath makeShape (bool filled, float thickness, float radius)
    {
        RoundedCornersPath shape;
        shape.filled = filled ? 1 : 0;
        shape.corners = { thickness, radius, radius, radius, radius };
        shape.area = { 10.0f, 10.0f, 40.0f, 30.0f };
        // The path is built from the fields above, so this comes after them; setting a field later
        // would need another call.
        shape.rebuildPath();
        return shape;
    }
}

TEST (RoundedShapes, AFilledShapeCoversItsAreaExactly)
{
    const auto shape = makeShape (true, 1.0f, 0.0f);
    EXPECT_EQ (shape.path.getBounds(), shape.area);

    const auto image = drawPath (shape);
    for (auto [x, y] : { std::pair { 10, 10 }, { 49, 10 }, { 49, 39 }, { 10, 39 }, { 30, 25 } })
        GuiTest::expectPixelNear (image, x, y, shapeColour, 0);

    for (auto [x, y] : { std::pair { 9, 20 }, { 50, 20 }, { 30, 9 }, { 30, 40 } })
        EXPECT_TRUE (GuiTest::isTransparentAt (image, x, y)) << x << ", " << y;
}

TEST (RoundedShapes, AnOutlineHasItsOuterEdgeOnTheArea)
{
    const auto shape = makeShape (false, 4.0f, 6.0f);
    // The path runs along the middle of the stroke. With a thickness of 4 it is inset by 2, to x =
    // 12, and the stroke reaches from 10 to 14, which fills pixels 10 to 13.
    EXPECT_EQ (shape.path.getBounds(), shape.area.reduced (2.0f));

    const auto image = drawPath (shape);
    GuiTest::expectPixelNear (image, 10, 25, shapeColour, 0);
    GuiTest::expectPixelNear (image, 13, 25, shapeColour, 0);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 9, 25));
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 14, 25));
    GuiTest::expectPixelNear (image, 30, 39, shapeColour, 0);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 30, 40));
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 30, 25));
}

TEST (RoundedShapes, RoundsEachCornerByItsOwnRadius)
{
    const auto image = GuiTest::paintImage (60, 50, 1.0f, [] (juce::Graphics& g)
                                            {
        g.setColour (shapeColour);
        // The radii go clockwise from the top left. Neighbouring corners differ, so a list shifted
        // by one place would fail.
        drawRoundedCornersRect (g, { 10.0f, 10.0f, 40.0f, 30.0f }, 0.0f, 12.0f, 0.0f, 12.0f, false); });

    GuiTest::expectPixelNear (image, 10, 10, shapeColour, 0); // top left sharp
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 49, 10)); // top right round
    GuiTest::expectPixelNear (image, 49, 39, shapeColour, 0); // bottom right sharp
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 10, 39)); // bottom left round
    // The top right arc has its centre at (38, 22). The middle of this pixel is about 8.5 away,
    // within the radius of 12, while that of the corner pixel (49, 10) is about 16.3 away.
    GuiTest::expectPixelNear (image, 44, 16, shapeColour, 0); // inside the round corner
}

TEST (RoundedShapes, RadiiBeyondHalfASideAndTinyShapesDrawWithoutFailing)
{
    GuiTest::ScopedGuiScale scale (2.0f);
    const auto image = GuiTest::paintImage (60, 50, 1.0f, [] (juce::Graphics& g)
                                            {
        g.setColour (shapeColour);
        // The radii of 100 are far beyond 15, half of the shorter side. The last shape below has
        // no size at all but still asks for radii and gloss.
        drawRoundedCornersRect (g, { 10.0f, 10.0f, 40.0f, 30.0f }, 100.0f, 100.0f, 100.0f, 100.0f, true);
        drawRoundedCornersRect (g, { 1.0f, 1.0f, 3.0f, 3.0f }, 0.0f, 0.0f, 0.0f, 0.0f, true);   // no room for the rim
        drawRoundedCornersRect (g, { 5.0f, 5.0f, 0.0f, 0.0f }, 2.0f, 2.0f, 2.0f, 2.0f, true); });

    // Pixel (2, 2) is the middle of the 3 by 3 shape, which must be painted even where the rim
    // does not fit.
    EXPECT_FALSE (GuiTest::isTransparentAt (image, 2, 2));
}

TEST (RoundedShapes, GlossLightensTheTopLeftAndDarkensTheBottomRight)
{
    const auto shape = makeShape (true, 1.0f, 0.0f);
    const auto plain = drawPath (shape);
    const auto glossy = drawPath (shape, true, false);

    // The two sample points lie opposite each other through the centre of the shape. Equal without
    // gloss, they show that any difference comes from the gloss.
    EXPECT_EQ (plain.getPixelAt (12, 12), plain.getPixelAt (47, 37));
    EXPECT_GT (glossy.getPixelAt (12, 12).getBrightness(), plain.getPixelAt (12, 12).getBrightness());
    EXPECT_LT (glossy.getPixelAt (47, 37).getBrightness(), plain.getPixelAt (47, 37).getBrightness());
}

TEST (RoundedShapes, TheRimDarkensABandOfTwoScaledPixelsInsideTheEdge)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        GuiTest::ScopedGuiScale scoped (scale);
        const auto shape = makeShape (true, 1.0f, 0.0f);
        const auto plain = drawPath (shape);
        const auto rimmed = drawPath (shape, false, true);
        // The band is 2 pixels at scale 1 and 4 at scale 2. Pixels 10 and 11, or 10 to 13, must be
        // darker; the first one past the band is skipped and the next, 13 or 15, must be
        // unchanged.
        const auto band = (int) (2.0f * scale);

        for (int x = 10; x < 10 + band; ++x)
            EXPECT_LT (rimmed.getPixelAt (x, 25).getBrightness(), plain.getPixelAt (x, 25).getBrightness()) << x;

        EXPECT_EQ (rimmed.getPixelAt (10 + band + 1, 25), plain.getPixelAt (10 + band + 1, 25));
        EXPECT_EQ (rimmed.getPixelAt (30, 25), plain.getPixelAt (30, 25));
        EXPECT_TRUE (GuiTest::isTransparentAt (rimmed, 9, 25));
    }
}

TEST (RoundedShapes, DrawRoundedCornersRectAddsGlossAndRimWithOneFlag)
{
    const auto draw = [] (bool withGloss)
    {
        return GuiTest::paintImage (60, 50, 1.0f, [withGloss] (juce::Graphics& g)
                                    {
            g.setColour (shapeColour);
            drawRoundedCornersRect (g, { 10.0f, 10.0f, 40.0f, 30.0f }, 2.0f, 2.0f, 2.0f, 2.0f, withGloss); });
    };

    const auto plain = draw (false);
    const auto glossy = draw (true);
    GuiTest::expectPixelNear (plain, 30, 25, shapeColour, 0);
    EXPECT_NE (glossy.getPixelAt (30, 25), plain.getPixelAt (30, 25)); // gloss
    // The gloss is lightest towards the top left, so by itself it would not make the outer column
    // the darker of the two.
    EXPECT_LT (glossy.getPixelAt (10, 25).getBrightness(), glossy.getPixelAt (13, 25).getBrightness()); // rim
}
