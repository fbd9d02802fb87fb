/*
 * Checks the single-channel stack blur against a slow reference computed straight from the
 * triangle weights. Test images are rows of ints that are copied into a juce::Image, blurred in
 * place and read back, so results compare as plain vectors. The reference divides with
 * getStackBlurDivisor, so that function gets its own test with fixed numbers. Comparisons are
 * exact: the reference rounds down after each pass, and the blur has to match it in each pixel.
 */
#include "controls/StackBlur.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    using Pixels = std::vector<std::vector<int>>; // [y][x]

    // Needs at least one row, since the width is taken from pixels[0], and rows of equal length.
    // Addressing each pixel through getPixelPointer allows for padding at the end of a line.
    juce::Image makeImage (const Pixels& pixels)
    {
        const auto height = (int) pixels.size();
        const auto width = (int) pixels[0].size();
        juce::Image image (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                *data.getPixelPointer (x, y) = (juce::uint8) pixels[(size_t) y][(size_t) x];

        return image;
    }

    Pixels readImage (const juce::Image& image)
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        Pixels pixels ((size_t) image.getHeight(), std::vector<int> ((size_t) image.getWidth()));

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                pixels[(size_t) y][(size_t) x] = *data.getPixelPointer (x, y);

        return pixels;
    }

    // The blur by its definition: every output is the triangle-weighted sum of its neighbours
    // within r (the end pixels repeated), divided by (r + 1)^2 as the blur divides, rows first.
    Pixels referenceBlur (Pixels pixels, unsigned int radius)
    {
        // Radii 0 and 1 become 2 and anything above 254 becomes 254, the same limits the blur is
        // expected to apply.
        const auto r = (int) juce::jlimit (2u, 254u, radius);
        const auto divisor = getStackBlurDivisor ((unsigned int) r);
        const auto height = (int) pixels.size();
        const auto width = (int) pixels[0].size();

        const auto blur = [&] (auto get, auto set, int n)
        {
            // Results wait in a buffer until the line is done; written at once, they would feed
            // blurred pixels into the sums of later ones.
            std::vector<int> out ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                juce::uint64 sum = 0;
                // For r = 2 the weights are 1, 2, 3, 2, 1, together 9 = (r + 1)^2. Indices beyond
                // an end are clamped, so at i = 0 the first pixel counts with 1 + 2 + 3 = 6.
                for (int j = -r; j <= r; ++j)
                    sum += (juce::uint64) (r + 1 - std::abs (j)) * (juce::uint64) get (juce::jlimit (0, n - 1, i + j));
                out[(size_t) i] = (int) ((sum * divisor.mul) >> divisor.shift);
            }
            for (int i = 0; i < n; ++i)
                set (i, out[(size_t) i]);
        };

        for (int y = 0; y < height; ++y)
            blur ([&] (int x)
                  { return pixels[(size_t) y][(size_t) x]; },
                  [&] (int x, int v)
                  { pixels[(size_t) y][(size_t) x] = v; },
                  width);

        // The columns read row results already cut to ints. Swapping the passes or keeping
        // fractions between them could shift a pixel by one.
        for (int x = 0; x < width; ++x)
            blur ([&] (int y)
                  { return pixels[(size_t) y][(size_t) x]; },
                  [&] (int y, int v)
                  { pixels[(size_t) y][(size_t) x] = v; },
                  height);

        return pixels;
    }

    Pixels blurred (const Pixels& pixels, unsigned int radius)
    {
        auto image = makeImage (pixels);
        stackBlurSingleChannel (image, radius);
        return readImage (image);
    }

    Pixels randomPixels (int width, int height, unsigned int seed)
    {
        std::mt19937 random (seed);
        std::uniform_int_distribution<int> value (0, 255);
        Pixels pixels ((size_t) height, std::vector<int> ((size_t) width));
        for (auto& row : pixels)
            for (auto& p : row)
                p = value (random);
        return pixels;
    }
}

TEST (StackBlur, DividesByTheStackWeightWithTheKnownTables)
{
    const struct
    {
        unsigned int radius, mul, shift;
    } spots[] {
        { 2, 456, 12 },
        { 3, 512, 13 },
        { 254, 259, 24 },
        { 0, 456, 12 },
        { 1, 456, 12 },
        { 255, 259, 24 },
        { 100000, 259, 24 },
    };

    for (const auto& spot : spots)
    {
        SCOPED_TRACE (spot.radius);
        EXPECT_EQ (getStackBlurDivisor (spot.radius).mul, spot.mul);
        EXPECT_EQ (getStackBlurDivisor (spot.radius).shift, spot.shift);
    }

    // For every radius, a full stack of one value gives that value back.
    for (unsigned int r = 2; r <= 254; ++r)
    {
        // At r = 254 and p = 255, p * d is 16581375; times 259 and divided by 2^24 that is 255.97,
        // cut to 255.
        const auto d = (juce::uint64) (r + 1) * (r + 1);
        const auto divisor = getStackBlurDivisor (r);

        for (juce::uint64 p : { 0u, 1u, 128u, 254u, 255u })
            ASSERT_EQ ((p * d * divisor.mul) >> divisor.shift, p) << "radius " << r;
    }
}

TEST (StackBlur, SpreadsAnImpulseAsTheTriangleWeightsPrescribe)
{
    Pixels impulse (23, std::vector<int> (31, 0));
    impulse[11][15] = 255;

    const auto result = blurred (impulse, 5);
    EXPECT_EQ (result, referenceBlur (impulse, 5));

    // The response is a separable triangle: the centre weighs 6/36 in each pass, 255 -> 42 -> 7.
    EXPECT_EQ (getStackBlurDivisor (5).mul, 456u);
    EXPECT_EQ (getStackBlurDivisor (5).shift, 14u);
    EXPECT_EQ (result[11][15], 7);
    // One pixel aside, the row pass gives (255 * 5 * 456) >> 14 = 35 and the column pass (35 * 6 *
    // 456) >> 14 = 5, below the centre's 7.
    EXPECT_GT (result[11][15], result[11][16]);
    EXPECT_EQ (result[11][14], result[11][16]);
    EXPECT_EQ (result[10][15], result[12][15]);
    // Six pixels from the centre is just outside radius 5.
    EXPECT_EQ (result[11][21], 0);
    EXPECT_EQ (result[5][15], 0);
}

TEST (StackBlur, MatchesTheDefinitionForAnyImageAndRadius)
{
    unsigned int seed = 1;
    const struct
    {
        int width, height;
    } sizes[] { { 1, 1 }, { 1, 5 }, { 5, 1 }, { 2, 2 }, { 3, 3 }, { 13, 7 }, { 40, 33 } };

    for (const auto& size : sizes)
    {
        // The large radii reach past both ends of the small images, where repeated end pixels
        // dominate the sums.
        for (unsigned int radius : { 0u, 1u, 2u, 3u, 7u, 20u, 254u, 255u, 1000u })
        {
            SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height) + ", radius " + juce::String (radius));
            const auto pixels = randomPixels (size.width, size.height, seed++);
            EXPECT_EQ (blurred (pixels, radius), referenceBlur (pixels, radius));
        }
    }
}

TEST (StackBlur, KeepsAConstantImageAndBlursRadiusOneAsTwo)
{
    const Pixels constant (9, std::vector<int> (14, 200));
    // Repeating the end pixels keeps the border at 200 too; treating the outside as 0 would darken
    // it.
    EXPECT_EQ (blurred (constant, 3), constant);
    EXPECT_EQ (blurred (constant, 254), constant);

    const auto pixels = randomPixels (17, 11, 99);
    EXPECT_EQ (blurred (pixels, 1), blurred (pixels, 2));
    EXPECT_EQ (blurred (pixels, 0), blurred (pixels, 2));
    // Rules out that the equalities above hold because the radius has no effect.
    EXPECT_NE (blurred (pixels, 3), blurred (pixels, 2));
}

TEST (StackBlur, LeavesImagesOfOtherFormatsAlone)
{
    juce::Image argb (juce::Image::ARGB, 8, 8, true);
    argb.setPixelAt (4, 4, juce::Colours::white);
    stackBlurSingleChannel (argb, 4);
    EXPECT_EQ (argb.getPixelAt (4, 4), juce::Colours::white);
    // The image starts cleared, so a blur of radius 4 would have left some alpha here.
    EXPECT_EQ (argb.getPixelAt (3, 4).getAlpha(), 0);
}
