#include "gui/GuiTestSupport.h"

#include "controls/Volume_Ruler.h"

namespace
{
    // The editor's left section at GUI scale 1: a ruler 35 wide beside faders 317 tall.
    constexpr int width = 35, faderHeight = 317;

    struct LaidOutRuler
    {
        LaidOutRuler()
        {
            ruler.setLayout (1.0f, (float) faderHeight);
            ruler.setSize (width, faderHeight);
        }

        // Painted at twice the size, so the pixels are those of the ruler's own 2x image.
        juce::Image paint() { return GuiTest::paintComponent (ruler, 2.0f); }

        Volume_Ruler ruler;
    };

    bool isLight (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getAlpha() > 0x80;
    }

    // The y of the middle of each run of light pixels down column x.
    std::vector<float> lightRuns (const juce::Image& image, int x)
    {
        std::vector<float> middles;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            if (! isLight (image, x, y))
                continue;
            const auto top = y;
            while (y < image.getHeight() && isLight (image, x, y))
                ++y;
            middles.push_back ((float) (top + y - 1) / 2.0f);
        }
        return middles;
    }

    bool hasLightPixelIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isLight (image, x, y))
                    return true;
        return false;
    }
}

TEST (VolumeRuler, LayoutComputesTheGeometryOnlyWhenTheScaleChanges)
{
    Volume_Ruler ruler;
    ruler.redraw = false;
    ruler.setLayout (1.5f, 475.0f);

    EXPECT_TRUE (ruler.redraw);
    EXPECT_EQ (ruler.unit, 1.5f);
    EXPECT_EQ (ruler.lastScale, 1.5f);
    EXPECT_FLOAT_EQ (ruler.markTop, 30.0f);
    EXPECT_FLOAT_EQ (ruler.labelTop, 6.0f);
    EXPECT_FLOAT_EQ (ruler.labelHeight, 48.0f);
    EXPECT_FLOAT_EQ (ruler.labelWidth, 63.0f);
    EXPECT_FLOAT_EQ (ruler.markBase, 87.0f);
    EXPECT_FLOAT_EQ (ruler.rightEdge, 105.0f);
    EXPECT_FLOAT_EQ (ruler.labelSpan, 890.0f);
    EXPECT_FLOAT_EQ (ruler.rowStep, 890.0f / 48.0f);

    ruler.redraw = false;
    ruler.setLayout (1.5f, 475.0f);
    EXPECT_FALSE (ruler.redraw);

    // An editor still being built (scale 0) changes nothing.
    ruler.setLayout (0.0f, 0.0f);
    EXPECT_FALSE (ruler.redraw);
    EXPECT_EQ (ruler.unit, 1.5f);

    // At scale 1 and faders 300 tall the rows lie 2 x 280 / 48 image pixels apart.
    ruler.setLayout (1.0f, 300.0f);
    EXPECT_TRUE (ruler.redraw);
    EXPECT_FLOAT_EQ (ruler.rowStep, 2.0f * 280.0f / 48.0f);
}

TEST (VolumeRuler, DrawsTwentyFiveRowsOverTheFadersValueRange)
{
    LaidOutRuler r;
    const auto image = r.paint();
    EXPECT_EQ (r.ruler.getImage().getBounds(), juce::Rectangle<int> (2 * width, 2 * faderHeight));

    // Column 6 crosses every mark on the left; column 63 every mark on the right.
    for (const auto x : { 6, 63 })
    {
        SCOPED_TRACE (x);
        const auto rows = lightRuns (image, x);
        ASSERT_EQ (rows.size(), 25u);
        for (size_t n = 0; n < rows.size(); ++n)
            EXPECT_NEAR (rows[n], 20.0f + (float) (2 * n) * 12.375f, 1.0f);
    }
}

TEST (VolumeRuler, MarksAreLongestAtZeroAndShortBetweenTheNumbers)
{
    LaidOutRuler r;
    const auto image = r.paint();
    // The pixel row wholly inside row i's marks.
    const auto rowY = [] (int i)
    { return (int) std::floor (20.0f + (float) i * 12.375f); };

    struct Case
    {
        int row;
        int length;
    };
    // Row 24 is 0 dB (long, 16 long), row 20 is 4 dB (medium, 12), row 2 is 22 dB (short, 8).
    for (const auto c : { Case { 24, 16 }, Case { 20, 12 }, Case { 2, 8 } })
    {
        SCOPED_TRACE (c.row);
        const auto y = rowY (c.row);
        for (const auto x : { 6, 10, 14 })
        {
            // The left marks, and the right ones mirrored onto them.
            EXPECT_EQ (isLight (image, x, y), x < c.length - 1) << "x " << x;
            EXPECT_EQ (isLight (image, 69 - x, y), x < c.length - 1) << "x " << 69 - x;
        }
    }

    // The long marks are twice as high as the others.
    EXPECT_TRUE (isLight (image, 10, rowY (24) - 2));
    EXPECT_FALSE (isLight (image, 10, rowY (20) - 2));
}

TEST (VolumeRuler, ShowsThirteenNumbersCentredOnTheirRows)
{
    LaidOutRuler r;
    const auto image = r.paint();

    // Box k sits on row 8k: 594 image pixels from the first box to the last, 32 tall, 42 wide
    // from x 14; its middle third holds the digits. Halfway between two numbers there are none.
    const auto middleThird = [] (float k, int height)
    {
        const auto centre = 594.0f * k / 6.0f + 20.0f;
        return juce::Rectangle<int> (28, (int) centre - height / 2, 14, height);
    };

    for (int n = 0; n <= 12; ++n)
    {
        SCOPED_TRACE (n);
        EXPECT_TRUE (hasLightPixelIn (image, middleThird ((float) n / 2.0f, 32)));
        if (n < 12)
        {
            EXPECT_FALSE (hasLightPixelIn (image, middleThird ((float) n / 2.0f + 0.25f, 16)));
        }
    }
}

TEST (VolumeRuler, DimmingHalvesTheOpacityWithoutRenderingAgain)
{
    LaidOutRuler r;
    const auto markY = (int) std::floor (20.0f + 24.0f * 12.375f);
    const auto on = r.paint();
    const auto* pixels = r.ruler.getImage().getPixelData();
    ASSERT_EQ (on.getPixelAt (10, markY).getAlpha(), 255);

    r.ruler.alpha = 0.5f;
    const auto dimmed = r.paint();
    EXPECT_NEAR (dimmed.getPixelAt (10, markY).getAlpha(), 128, 3);
    EXPECT_EQ (r.ruler.getImage().getPixelData(), pixels);

    // A layout at the same scale does not render again either; a new scale does.
    r.ruler.setLayout (1.0f, (float) faderHeight);
    r.paint();
    EXPECT_EQ (r.ruler.getImage().getPixelData(), pixels);
    r.ruler.setLayout (2.0f, 2.0f * (float) faderHeight);
    r.ruler.setSize (2 * width, 2 * faderHeight);
    r.paint();
    EXPECT_NE (r.ruler.getImage().getPixelData(), pixels);
    EXPECT_EQ (r.ruler.getImage().getBounds(), juce::Rectangle<int> (4 * width, 4 * faderHeight));
}

TEST (VolumeRuler, PaintsNothingBeforeItsFirstLayoutOrWithoutASize)
{
    Volume_Ruler ruler;
    EXPECT_EQ (ruler.labelSpan, 0.0f);
    EXPECT_EQ (ruler.rowStep, 0.0f);
    EXPECT_EQ (ruler.markBase, 0.0f);
    EXPECT_EQ (ruler.rightEdge, 0.0f);

    ruler.setSize (width, faderHeight);
    const auto image = GuiTest::paintComponent (ruler, 2.0f);
    EXPECT_FALSE (hasLightPixelIn (image, image.getBounds()));
    EXPECT_TRUE (ruler.getImage().isNull());
    EXPECT_TRUE (ruler.redraw);

    // Laid out but of no size: still nothing, and the first paint with a size renders.
    ruler.setSize (0, 0);
    ruler.setLayout (1.0f, (float) faderHeight);
    GuiTest::paintComponent (ruler, 2.0f);
    EXPECT_TRUE (ruler.getImage().isNull());

    ruler.setSize (width, faderHeight);
    EXPECT_EQ (lightRuns (GuiTest::paintComponent (ruler, 2.0f), 6).size(), 25u);
    EXPECT_FALSE (ruler.redraw);
}
