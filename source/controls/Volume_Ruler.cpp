/*
 * Draws a mirrored dB scale once into an oversized image and then only repaints that image.
 * setLayout turns scale and fader height into pixel geometry and raises redraw; paint clears the
 * flag, has renderImage draw marks and numbers, and reuses the result until the scale changes.
 * Opacity is applied while painting, so dimming leaves the image as it is.
 */
#include "Volume_Ruler.h"

#include "processor/Constants.h"

#include <cmath>

namespace
{
    // A mark: a tip and a rectangle, as a closed path around the row's y = 0.
    juce::Path mark (std::initializer_list<juce::Point<float>> points)
    {
        // The first point is the tip; the others must follow in order around the outline, as
        // closing the path adds the last edge.
        juce::Path p;
        auto first = true;
        for (auto point : points)
        {
            if (first)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
            first = false;
        }
        p.closeSubPath();
        return p;
    }
}

void Volume_Ruler::setLayout (float s, float faderHeight)
{
    // NaN would pass the second test, since it compares false with everything, so isfinite has to
    // catch it.
    if (! std::isfinite (s) || s <= 0.0f)
        return;

    unit = s;
    if (s == lastScale)
        return;

    lastScale = s;
    markTop = 2.0f * 20.0f * s / 2.0f;
    labelSpan = (faderHeight - 20.0f * s) * 2.0f;
    labelWidth = (35.0f * s - 14.0f * s) * 2.0f;
    rowStep = (faderHeight - 20.0f * s) * 2.0f / 48.0f;
    markBase = (35.0f * s - 6.0f * s) * 2.0f;
    rightEdge = 35.0f * s * 2.0f;
    labelHeight = 2.0f * s * 16.0f;
    // Centres the number box on its mark row: at s = 1 the top is (40 - 32) / 2 = 4, and half the
    // height of 32 added gives 20, the value of markTop.
    labelTop = (2.0f * 20.0f * s - 2.0f * s * 16.0f) / 2.0f;
    redraw = true;
}

void Volume_Ruler::paint (juce::Graphics& g)
{
    // Before its first layout the geometry is not there, and a ruler of no size has no image:
    // both paint nothing and keep the flag for the first paint that can render.
    if (lastScale < 0.0f || getWidth() <= 0 || getHeight() <= 0)
        return;

    if (redraw.exchange (false))
        renderImage();

    g.setOpacity (alpha.load());
    g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f));
}

void Volume_Ruler::renderImage()
{
    const auto u = unit;
    // Left and right shapes mirror each other: at u = 1 the short left mark runs from 0 to 8, the
    // right one from 70 back to 62. Medium marks are 12 long, long ones 16.
    const auto shortRight = mark ({ { rightEdge, 0.0f }, { markBase + 10.0f * u, -u }, { markBase + 4.0f * u, -u }, { markBase + 4.0f * u, u }, { markBase + 10.0f * u, u } });
    const auto shortLeft = mark ({ { 0.0f, 0.0f }, { 2.0f * u, -u }, { 8.0f * u, -u }, { 8.0f * u, u }, { 2.0f * u, u } });
    const auto mediumRight = mark ({ { rightEdge, 0.0f }, { markBase + 8.0f * u, -u }, { markBase, -u }, { markBase, u }, { markBase + 8.0f * u, u } });
    const auto mediumLeft = mark ({ { 0.0f, 0.0f }, { 4.0f * u, -u }, { 12.0f * u, -u }, { 12.0f * u, u }, { 4.0f * u, u } });
    const auto longRight = mark ({ { rightEdge, 0.0f }, { markBase + 8.0f * u, -2.0f * u }, { markBase - 4.0f * u, -2.0f * u }, { markBase - 4.0f * u, 2.0f * u }, { markBase + 8.0f * u, 2.0f * u } });
    const auto longLeft = mark ({ { 0.0f, 0.0f }, { 4.0f * u, -2.0f * u }, { 16.0f * u, -2.0f * u }, { 16.0f * u, 2.0f * u }, { 4.0f * u, 2.0f * u } });

    image = { juce::Image::ARGB, 2 * getWidth(), 2 * getHeight(), true, juce::NativeImageType() };
    juce::Graphics g (image);
    g.setColour (textColour);

    // Row i stands for 24 - i dB: short marks at the odd steps of 2 dB, long ones at 0 dB.
    for (int i = 0; i <= 48; i += 2)
    {
        const auto atRow = juce::AffineTransform::translation (0.0f, (float) i * rowStep + markTop);
        const auto& right = i % 4 == 2 ? shortRight : (i == 24 ? longRight : mediumRight);
        const auto& left = i % 4 == 2 ? shortLeft : (i == 24 ? longLeft : mediumLeft);
        g.fillPath (right, atRow);
        g.fillPath (left, atRow);
    }

    const auto drawNumber = [&] (const char* text, float k)
    {
        // k counts steps of 8 dB down from +24: the number 20 has k = 0.5, which moves the box by
        // a twelfth of the span, or four rowStep, onto row i = 4.
        const juce::Rectangle<int> box { (int) (14.0f * u), (int) (labelSpan * k / 6.0f + labelTop),
                                         (int) labelWidth, (int) labelHeight };
        g.drawText (text, box, juce::Justification::centred, true);
    };

    g.setFont (futuraBoldFont().withHeight (22.0f * u));
    drawNumber ("0", 3.0f);

    g.setFont (futuraMediumFont().withHeight (22.0f * u));
    const std::pair<const char*, float> numbers[] { { "24", 0.0f }, { "20", 0.5f }, { "16", 1.0f }, { "12", 1.5f }, { "8", 2.0f }, { "4", 2.5f }, { "-4", 3.5f }, { "-8", 4.0f }, { "-12", 4.5f }, { "-16", 5.0f }, { "-20", 5.5f }, { "-24", 6.0f } };
    for (const auto& [text, k] : numbers)
        drawNumber (text, k);
}
