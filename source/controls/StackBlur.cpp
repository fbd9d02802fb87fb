#include "StackBlur.h"

#include <array>
#include <vector>

namespace
{
    // For d = (r + 1)^2: shift is the smallest k with 2^k / d > 256, and mul = ceil (2^k / d), so
    // (sum * mul) >> shift divides by d exactly enough for 8-bit sums and never rounds a constant
    // line down.
    struct DivisorTable
    {
        std::array<StackBlurDivisor, stackBlurMaxRadius + 1> entries {};

        DivisorTable()
        {
            for (juce::uint64 r = stackBlurMinRadius; r <= stackBlurMaxRadius; ++r)
            {
                const auto d = (r + 1) * (r + 1);
                juce::uint32 k = 0;

                while ((juce::uint64 { 1 } << k) <= 256 * d)
                    ++k;

                entries[r] = { (juce::uint32) (((juce::uint64 { 1 } << k) + d - 1) / d), k };
            }
        }
    };

    // One line of n pixels, step apart, read from a copy so the writes cannot feed the sums.
    void blurLine (juce::uint8* first, int n, int step, unsigned int r, StackBlurDivisor divisor,
                   std::vector<juce::uint8>& line, std::vector<juce::uint32>& stack)
    {
        for (int i = 0; i < n; ++i)
            line[(size_t) i] = first[i * step];

        const auto last = n - 1;
        const auto size = 2 * r + 1;
        const auto at = [&line, last] (juce::int64 i)
        { return (juce::uint32) line[(size_t) juce::jmin (i, (juce::int64) last)]; };

        // The stack holds the pixels from x - r to x + r; entries left of the line are its first pixel.
        juce::uint32 sum = 0, sumIn = 0, sumOut = 0;

        for (unsigned int i = 0; i <= r; ++i)
        {
            stack[i] = at (0);
            sum += stack[i] * (i + 1);
            sumOut += stack[i];
        }

        for (unsigned int i = 1; i <= r; ++i)
        {
            stack[r + i] = at (i);
            sum += stack[r + i] * (r + 1 - i);
            sumIn += stack[r + i];
        }

        auto centre = r;

        for (int x = 0; x < n; ++x)
        {
            first[x * step] = (juce::uint8) (((juce::uint64) sum * divisor.mul) >> divisor.shift);

            // Slide by one: the oldest entry leaves, the pixel r + 1 ahead comes in.
            sum -= sumOut;
            const auto oldest = (centre + r + 1) % size;
            sumOut -= stack[oldest];

            stack[oldest] = at ((juce::int64) x + r + 1);
            sumIn += stack[oldest];
            sum += sumIn;

            centre = (centre + 1) % size;
            sumOut += stack[centre];
            sumIn -= stack[centre];
        }
    }
}

StackBlurDivisor getStackBlurDivisor (unsigned int radius)
{
    static const DivisorTable table;
    return table.entries[juce::jlimit (stackBlurMinRadius, stackBlurMaxRadius, radius)];
}

void stackBlurSingleChannel (juce::Image& image, unsigned int radius)
{
    if (! image.isValid() || image.getFormat() != juce::Image::SingleChannel)
        return;

    const auto r = juce::jlimit (stackBlurMinRadius, stackBlurMaxRadius, radius);
    const auto divisor = getStackBlurDivisor (r);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto width = data.width;
    const auto height = data.height;

    std::vector<juce::uint8> line ((size_t) juce::jmax (width, height));
    std::vector<juce::uint32> stack (2 * r + 1);

    for (int y = 0; y < height; ++y)
        blurLine (data.getLinePointer (y), width, data.pixelStride, r, divisor, line, stack);

    for (int x = 0; x < width; ++x)
        blurLine (data.getPixelPointer (x, 0), height, data.lineStride, r, divisor, line, stack);
}
