/*
 * Checks the drawing parts of the transfer graph: the curve, the grid lines, the numbers along
 * them and the mask that fades the edges. Curve and grid read their floor and step from atomics
 * owned by the fixtures, so a test changes a value and then asks for the geometry directly or
 * paints into an image. Geometry is compared on a 300 px box whose bottom-left corner is the floor
 * and whose top-right corner is 0 dB. Several tests feed zero, negative, huge or non-finite
 * settings, for which the sweeps must still end.
 */
#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"
#include "graph/GraphTestSupport.h"

#include "graph/GraphGrid.h"
#include "graph/GraphMask.h"
#include "graph/GraphRepresentation.h"
#include "graph/GraphScale.h"
#include "processor/Constants.h"

#include <cmath>
#include <limits>

namespace
{
    using GraphTest::pathPoints;

    // The view is built from the curve and the zoom, so those two must stay declared above it.
    // Calling rebuild skips paint and the dirty flag and always gives the path for the floor
    // passed in.
    struct CurveFixture
    {
        TransferCurve curve;
        std::atomic<float> zoom { -24.0f };
        GraphRepresentation view { curve, zoom };

        std::vector<juce::Point<float>> rebuild (float z)
        {
            zoom = z;
            view.rebuildCurvePath();
            return pathPoints (view.path);
        }
    };

    constexpr float inf = std::numeric_limits<float>::infinity();
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
}

TEST (GraphRepresentation, SweepStartsAtTheBottomLeftAndTakes401PointsForEveryFloor)
{
    CurveFixture f;
    GraphTest::setCurve (f.curve, -12.0f, 1.0f);

    // -48 sweeps from b = 200 in steps of 0.5, -6 from b = 375 in steps of 0.0625.
    for (float z : { -90.0f, -48.0f, -24.0f, -6.0f })
    {
        SCOPED_TRACE (z);
        const auto points = f.rebuild (z);
        // The path holds the start point plus 401 swept ones. In each case the sweep covers the
        // distance from b to 400 in 400 equal steps: (400 - 200) / 400 = 0.5 and (400 - 375) / 400
        // = 0.0625.
        ASSERT_EQ (points.size(), 402u);
        EXPECT_EQ (points.front(), juce::Point<float> (0.0f, 300.0f));
        // Ratio 1: the last point is 0 dB in, 0 dB out, the top-right corner.
        EXPECT_NEAR (points.back().x, 300.0f, 1e-3f);
        EXPECT_NEAR (points.back().y, 0.0f, 1e-3f);
    }
}

TEST (GraphRepresentation, RatioFourAtMinus12EndsNineDecibelsDownAtZeroInput)
{
    CurveFixture f;
    GraphTest::setCurve (f.curve, -12.0f, 4.0f);
    const auto points = f.rebuild (-24.0f);

    // 0 dB in gives -9 dB out: 0.625 of the box on a -24 dB floor.
    EXPECT_NEAR (points.back().x, 300.0f, 1e-3f);
    // Above the threshold 12 dB of input shrink to 12 / 4 = 3 dB, so the output is -9 dB and y = 9
    // / 24 * 300 = 112.5.
    EXPECT_NEAR (points.back().y, 112.5f, 1e-3f);

    // Below the threshold the curve is the diagonal.
    for (const auto& p : points)
    {
        // The -12 dB threshold lies at x = 150, so stopping at 145 keeps the check clear of the
        // bend.
        if (p.x > 0.0f && p.x < 145.0f)
        {
            EXPECT_NEAR (p.x + p.y, 300.0f, 0.01f) << p.x;
        }
    }
}

TEST (GraphRepresentation, OutputBelowTheFloorLeavesTheBoxDownwardInsteadOfBendingAlongIt)
{
    CurveFixture f;
    // Ratio -1 at -30 dB: 0 dB in gives -60 dB out, below the -24 dB floor.
    GraphTest::setCurve (f.curve, -30.0f, -1.0f);
    const auto points = f.rebuild (-24.0f);

    EXPECT_NEAR (points.back().x, 300.0f, 1e-3f);
    // A level under the floor is not drawn in proportion, which would put -60 dB at y = 750. It
    // goes to one fixed y of 29100, far outside the box, so the stroke leaves almost vertically.
    EXPECT_FLOAT_EQ (points.back().y, 300.0f + 96.0f * 300.0f);

    for (const auto& p : points)
        EXPECT_TRUE (p.y <= 300.0f + 1e-3f || p.y == 300.0f + 96.0f * 300.0f) << p.x << ", " << p.y;
}

TEST (GraphRepresentation, FloorsThatCannotBeSweptGiveTheStartAloneAtOnce)
{
    CurveFixture f;
    GraphTest::setCurve (f.curve, -12.0f, 4.0f);

    for (float z : { 0.0f, -0.0f, 6.0f, notANumber, inf, -inf })
    {
        SCOPED_TRACE (z);
        const auto points = f.rebuild (z);
        // Only the starting point remains, so a stroke of this path has no segment to draw.
        ASSERT_EQ (points.size(), 1u);
        EXPECT_EQ (points.front(), juce::Point<float> (0.0f, 300.0f));
    }

    // Just below 0 the increment is lost in b's rounding: the point count ends the loop.
    for (float z : { -1e-7f, -1e-3f, -1e30f, -std::numeric_limits<float>::max() })
    {
        SCOPED_TRACE (z);
        const auto points = f.rebuild (z);
        // The 1 stands for the start point, which is added before the counted sweep. These floors
        // are negative and finite, so they do enter the loop and need its limit.
        EXPECT_LE (points.size(), 1u + (size_t) GraphRepresentation::maxCurvePoints);

        for (const auto& p : points)
            EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
    }
}

TEST (GraphRepresentation, PaintRebuildsOnlyWhenDirtyAndStrokesInTheCurveColour)
{
    CurveFixture f;
    f.view.setBounds (0, 0, 300, 300);
    GraphTest::setCurve (f.curve, -12.0f, 1.0f);

    auto image = GuiTest::paintComponent (f.view);
    EXPECT_FALSE (f.view.dirty.load());
    // Ratio 1 gives the diagonal x + y = 300: (150, 150) is on it and (100, 100) is well off it.
    GuiTest::expectPixelNear (image, 150, 150, juce::Colour (0xffffe700), 8);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 100, 100));

    // A setting changed without the dirty flag leaves the path as it was.
    GraphTest::setCurve (f.curve, -12.0f, 4.0f);
    image = GuiTest::paintComponent (f.view);
    // The old diagonal still ends in the top-right corner, because painting reuses the stored path
    // until the flag is set.
    GuiTest::expectPixelNear (image, 299, 1, juce::Colour (0xffffe700), 8);

    f.view.dirty = true;
    f.view.colour = juce::Colour (0x66ffe700);
    image = GuiTest::paintComponent (f.view);
    // After the rebuild the curve ends at y = 112.5, so the corner is empty and the new colour
    // appears at row 113.
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 299, 1));
    GuiTest::expectPixelNear (image, 299, 113, juce::Colour (0x66ffe700), 8);
}

//==============================================================================
namespace
{
    // The grid and the numbers share one zoom and one step, so a single change reaches both. Their
    // 340 px bounds hold the 300 px box with a 20 px margin on every side.
    struct GridFixture
    {
        std::atomic<float> zoom { -24.0f }, step { 3.0f };
        GraphWindow grid { zoom, step };
        GraphTextRuller numbers { zoom, step };

        GridFixture()
        {
            grid.setBounds (25, 25, 340, 340);
            numbers.setBounds (25, 25, 340, 340);
        }

        // Collects distances from the floor inside the box, without the 20 px margin, in the order
        // they are drawn: from 0 dB downwards.
        std::vector<float> lines() const
        {
            std::vector<float> d;
            grid.forEachLine ([&] (float x)
                              { d.push_back (x); });
            return d;
        }

        struct Number
        {
            juce::String text;
            juce::Rectangle<float> box;
            bool top;
        };

        std::vector<Number> numberBoxes() const
        {
            std::vector<Number> all;
            numbers.forEachNumber ([&] (const juce::String& t, juce::Rectangle<float> b, bool top)
                                   { all.push_back ({ t, b, top }); });
            return all;
        }
    };
}

TEST (GraphWindow, DrawsLinesStrictlyInsideTheBoxDownToTheLastStepAboveTheFloor)
{
    GridFixture f;
    // Three dB are 3 / 24 * 300 = 37.5 px. The list runs from -3 to -21 dB, because lines at 0 dB
    // and at the floor would fall on the box's own edges.
    EXPECT_EQ (f.lines(), (std::vector<float> { 262.5f, 225.0f, 187.5f, 150.0f, 112.5f, 75.0f, 37.5f }));

    // -25 is no multiple of 3: the last line is -24, 12 px above the floor.
    f.zoom = -25.0f;
    const auto lines = f.lines();
    ASSERT_EQ (lines.size(), 8u);
    EXPECT_FLOAT_EQ (lines.back(), 12.0f);

    // None of these steps can lead from 0 dB down to the floor, so no line may come out and the
    // call has to return.
    for (float step : { 0.0f, -3.0f, notANumber, inf })
    {
        f.step = step;
        EXPECT_TRUE (f.lines().empty()) << step;
    }

    // The levels a floor that was never clamped reaches stay bounded.
    f.step = 1.0f;
    f.zoom = -1e30f;
    EXPECT_LE (f.lines().size(), (size_t) GraphScale::maxGridLevels);
}

TEST (GraphWindow, PaintsFadedLinesOnlyWhileShown)
{
    GridFixture f;
    f.step = 6.0f;
    // A 2 px line centred on 170 fully covers pixel 170. A 1 px line would be split over two
    // pixels and appear at half strength.
    f.grid.lineWidth = 2.0f;

    // The -12 dB line: 150 px from the floor, at 20 + 150 in the component.
    auto image = GuiTest::paintComponent (f.grid);
    const auto lineColour = juce::Colour (0xffffffd2).withAlpha ((juce::uint8) 89);
    GuiTest::expectPixelNear (image, 170, 100, lineColour, 3);
    GuiTest::expectPixelNear (image, 100, 170, lineColour, 3);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 100, 100));
    // Neither the 0 dB line nor the floor line.
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 320, 100));
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 20, 100));

    f.grid.fade = 0.5f;
    image = GuiTest::paintComponent (f.grid);
    // The fade multiplies the line's opacity: half of 89 is 44.5, expected here as 45 with a
    // tolerance of 3.
    GuiTest::expectPixelNear (image, 170, 100, juce::Colour (0xffffffd2).withAlpha ((juce::uint8) 45), 3);

    f.grid.shown = false;
    image = GuiTest::paintComponent (f.grid);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 170, 100));
}

TEST (GraphTextRuller, NumbersSitOnTheirGridLinesInTheTopRowAndTheRightColumn)
{
    GridFixture f;
    f.step = 6.0f;
    const auto numbers = f.numberBoxes();

    // Unlike the lines, the numbers include 0 dB and the floor. Each 20 px box is centred on its
    // line: -6 dB is 225 px from the floor, 245 with the margin, so its top-row box starts at 235.
    // In the right column the same level is 75 px below the top, 95 with the margin, so its box
    // starts at 85.
    const std::vector<std::pair<const char*, juce::Point<float>>> expected {
        { "0", { 310, 0 } },
        { "-6", { 235, 0 } },
        { "-12", { 160, 0 } },
        { "-18", { 85, 0 } },
        { "-24", { 10, 0 } },
        { "0", { 320, 10 } },
        { "-6", { 320, 85 } },
        { "-12", { 320, 160 } },
        { "-18", { 320, 235 } },
        { "-24", { 320, 310 } },
    };
    ASSERT_EQ (numbers.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (numbers[i].text, expected[i].first);
        EXPECT_EQ (numbers[i].box, juce::Rectangle<float> (expected[i].second.x, expected[i].second.y, 20.0f, 20.0f));
        // The whole top row is reported before the right column, so the first five entries carry
        // the flag.
        EXPECT_EQ (numbers[i].top, i < 5);
    }

    // Closed panel: the right column alone, following the narrowed component's right edge.
    f.numbers.shown = false;
    f.numbers.setSize (200, 340);
    const auto closed = f.numberBoxes();
    ASSERT_EQ (closed.size(), 5u);
    EXPECT_EQ (closed.front().box.getPosition(), juce::Point<float> (180.0f, 10.0f));

    f.step = 0.0f;
    EXPECT_TRUE (f.numberBoxes().empty());
}

TEST (GraphGrid, NeverAnswersAHitTest)
{
    GridFixture f;

    // The scan starts outside the 340 px bounds and runs past them. Refusing every point lets
    // mouse events reach whatever lies below these layers.
    for (auto* layer : { static_cast<juce::Component*> (&f.grid), static_cast<juce::Component*> (&f.numbers) })
        for (int x = -10; x < 400; x += 7)
            for (int y = -10; y < 400; y += 7)
                ASSERT_FALSE (layer->hitTest (x, y)) << x << ", " << y;
}

//==============================================================================
TEST (GraphMask, GradientsRunFromTheEdgeBandInwardAtEveryScale)
{
    // Both colours have the same RGB and differ only in alpha, so the fade changes opacity and not
    // the tint.
    const auto opaque = juce::Colour (0xff2b2b2a), clear = juce::Colour (0x002b2b2a);

    for (float s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        // The scale is set before the mask exists, so its layout is computed for the scale under
        // test.
        GuiTest::ScopedGuiScale scale (s);
        GraphMask mask;
        mask.setBounds (0, 0, (int) (390 * s), (int) (390 * s));
        const float b = 46.0f * s, W = 390.0f * s;

        const auto check = [&] (const juce::ColourGradient& g, juce::Point<float> from, juce::Point<float> to)
        {
            EXPECT_EQ (g.point1, from);
            EXPECT_EQ (g.point2, to);
            EXPECT_EQ (g.getColourAtPosition (0.0), opaque);
            EXPECT_EQ (g.getColourAtPosition (1.0), clear);
            EXPECT_FALSE (g.isRadial);
        };

        // Every gradient starts opaque at the inner edge of the 46 unit band and clears towards
        // the middle, within 25 units, or 10 at the top. At scale 1 the right one runs from x =
        // 344 to 319.
        check (mask.left, { b, b }, { b + 25 * s, b });
        check (mask.top, { b, b }, { b, b + 10 * s });
        check (mask.right, { W - b, b }, { W - b - 25 * s, b });
        check (mask.bottom, { b, W - b }, { b, W - b - 25 * s });

        // Covered beyond the band, clear in the middle.
        const auto image = GuiTest::paintComponent (mask);
        GuiTest::expectPixelNear (image, (int) (20 * s), (int) (200 * s), opaque);
        GuiTest::expectPixelNear (image, (int) (200 * s), (int) (385 * s), opaque);
        // The centre is more than 25 units inside the band on every side, so none of the four
        // fades may reach it.
        EXPECT_TRUE (GuiTest::isTransparentAt (image, (int) (200 * s), (int) (200 * s)));
    }
}
