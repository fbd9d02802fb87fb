/*
 * Builds the toggles' icons as vector paths, with fixed dimensions multiplied by scale so that
 * they grow with the GUI. The five renderStateImages methods share one order: beginStateImages
 * decides whether to go on, then the path is built from scale and mostly imageBounds, and
 * drawBoxesWithIcon receives the box and a function that paints the icon. ShowGraphButton_LAF
 * skips the images and fills a path that it keeps between paints.
 */
#include "MainPanelToggleLooks.h"

#include "TopBarButtonLooks.h"
#include "processor/Constants.h"

namespace
{
    /** The lines through points, closed when asked, with their corners rounded by cornerRadius. */
    juce::Path roundedPolyline (std::initializer_list<juce::Point<float>> points, bool closed, float cornerRadius)
    {
        juce::Path path;
        bool first = true;

        for (auto point : points)
        {
            if (first)
                path.startNewSubPath (point);
            else
                path.lineTo (point);

            first = false;
        }

        if (closed)
            path.closeSubPath();

        // Rounding comes last because it needs the lines on both sides of a corner. Closing first
        // turns the join into a corner too; the two ends of an open path have no corner to round.
        return path.createPathWithRoundedCorners (cornerRadius);
    }
}

//==============================================================================
void FeedbackButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto width = imageBounds.getWidth();
    const auto height = imageBounds.getHeight();
    const auto a = height / 3.5f;

    const auto body = UndoButton_LAF::arrowBody (width, height, scale);
    juce::Path head;
    // The head points left along a line a above the bottom edge. An image 72 wide and 70 high
    // gives a = 20 and an arrow from (36, 50) to its tip at (18, 50).
    head.addArrow ({ width / 2.0f, height - a, width / 4.0f, height - a }, 2.4f * scale, 10.0f * scale, 10.0f * scale);

    drawBoxesWithIcon (imageBounds, [&] (juce::Graphics& g)
                       { UndoButton_LAF::drawArrow (g, body, head, scale); });
}

//==============================================================================
SideChainButton_LAF::SideChainButton_LAF() : QorTooggleButton_LAF()
{
}

void SideChainButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto s = scale;
    const auto x0 = imageBounds.getWidth() / 2.0f - 12.0f * s;
    const auto y0 = imageBounds.getHeight() / 2.0f;

    // x0 is the box's left edge. The outline starts and ends on it, 4s above and below the middle,
    // and stays open so that an 8s gap is left for the arrow.
    const auto box = roundedPolyline ({ { x0, y0 - 4.0f * s }, { x0, y0 - 10.0f * s }, { x0 + 28.0f * s, y0 - 10.0f * s }, { x0 + 28.0f * s, y0 + 10.0f * s }, { x0, y0 + 10.0f * s }, { x0, y0 + 4.0f * s } },
                                      false, 4.0f * s);
    juce::Path arrow;
    // The arrow starts 12s outside the box and its tip stops 10s short of the right edge. The
    // shaft is 2.4s thick and passes through the 8s gap; the 10s head begins 8s inside, clear of
    // the gap.
    arrow.addArrow ({ x0 - 12.0f * s, y0, x0 + 18.0f * s, y0 }, 2.4f * s, 10.0f * s, 10.0f * s);

    drawBoxesWithIcon (imageBounds, [&] (juce::Graphics& g)
                       {
        g.strokePath (box, juce::PathStrokeType (2.4f * s));
        g.fillPath (arrow); });
}

//==============================================================================
void ChannelLinkButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto s = scale;
    const auto x0 = imageBounds.getWidth() / 2.0f;
    const auto y0 = imageBounds.getHeight() / 2.0f;

    // side -1 is the left link, +1 its mirror image on the right.
    const auto link = [&] (float side)
    {
        // Each link is open towards the centre, with a 6s gap between its ends. Multiplying only
        // the x offsets by side mirrors the shape without changing its height.
        return roundedPolyline ({ { x0 + side * 4.0f * s, y0 - 3.0f * s }, { x0 + side * 4.0f * s, y0 - 5.0f * s }, { x0 + side * 18.0f * s, y0 - 5.0f * s }, { x0 + side * 18.0f * s, y0 + 5.0f * s }, { x0 + side * 4.0f * s, y0 + 5.0f * s }, { x0 + side * 4.0f * s, y0 + 3.0f * s } },
                                false, 4.0f * s);
    };

    auto links = link (-1.0f);
    links.addPath (link (1.0f));
    // The bar is 16s long: it crosses the 8s between the links and reaches 4s into each through
    // its gap.
    links.startNewSubPath (x0 - 8.0f * s, y0);
    links.lineTo (x0 + 8.0f * s, y0);

    drawBoxesWithIcon (imageBounds, [&] (juce::Graphics& g)
                       { g.strokePath (links, { 2.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded }); });
}

//==============================================================================
void BYPASS_Button_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto s = scale;
    // The middle of the fixed box: 8s + 56s / 2 = 36s. It does not follow imageBounds, so moving
    // the box means changing this too.
    const auto centre = 36.0f * s;
    const auto r = 56.0f * s / 5.0f;

    juce::Path symbol;
    // JUCE measures arc angles clockwise from twelve o'clock, so 45 to 315 degrees leaves a 90
    // degree gap at the top for the upright line. At s = 1, r is 11.2 and the line runs from y =
    // 34.6 up to 20.32.
    symbol.addCentredArc (centre, centre, r, r, 0.0f, pi / 4.0f, 7.0f * pi / 4.0f, true);
    symbol.startNewSubPath (centre, centre - r / 8.0f);
    symbol.lineTo (centre, centre - 1.4f * r);

    drawBoxesWithIcon ({ 8.0f * s, 8.0f * s, 56.0f * s, 56.0f * s }, [&] (juce::Graphics& g)
                       { g.strokePath (symbol, juce::PathStrokeType (3.0f * s)); });
}

//==============================================================================
void AuditionButton_LAF::renderStateImages (juce::ToggleButton& button)
{
    if (! beginStateImages (button))
        return;

    const auto s = scale;
    const auto x0 = imageBounds.getWidth() / 2.0f - 4.0f * s;
    const auto y0 = imageBounds.getHeight() / 2.0f;

    const auto speaker = roundedPolyline ({ { x0 - 6.0f * s, y0 - 4.0f * s }, { x0, y0 - 4.0f * s }, { x0 + 6.0f * s, y0 - 10.0f * s }, { x0 + 6.0f * s, y0 + 10.0f * s }, { x0, y0 + 4.0f * s }, { x0 - 6.0f * s, y0 + 4.0f * s } },
                                          true, 2.0f * s);

    juce::Path waves;
    // From 67.5 to 112.5 degrees clockwise from the top is a 45 degree fan centred on the right.
    // Each arc starts its own subpath; otherwise a line would join the two waves.
    for (auto radius : { 12.0f * s, 18.0f * s })
        waves.addCentredArc (x0, y0, radius, radius, 0.0f, 3.0f * pi / 8.0f, 5.0f * pi / 8.0f, true);

    drawBoxesWithIcon (imageBounds, [&] (juce::Graphics& g)
                       {
        g.fillPath (speaker);
        g.strokePath (waves, juce::PathStrokeType (2.0f * s)); });
}

//==============================================================================
juce::Colour ShowGraphButton_LAF::wedgeColour (bool isHighlighted, bool isDown) noexcept
{
    // Tested first, since a button held down is normally highlighted as well.
    if (isDown)
        return juce::Colour (0xbfffe700);

    return isHighlighted ? curveYellowColour : juce::Colour (0xff404040);
}

void ShowGraphButton_LAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto s = scale;

    // The path depends on the button's size and on scale, so a change of either takes effect only
    // once needsRedraw is raised.
    if (needsRedraw.exchange (false))
    {
        iconPath = roundedPolyline ({ { 2.0f * s, 2.0f * s }, { w - 2.0f * s, 5.0f * s }, { w - 2.0f * s, h - 5.0f * s }, { 2.0f * s, h - 2.0f * s } },
                                    true, 2.0f * s);
    }

    g.setColour (wedgeColour (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));

    // A half turn about the button's centre puts the narrow end on the left. With w = 20, h = 40
    // and s = 1, the 36 high edge moves from x = 2 to x = 18 and the 30 high edge to x = 2.
    if (button.getToggleState())
        g.fillPath (iconPath, juce::AffineTransform::rotation (pi, w / 2.0f, h / 2.0f));
    else
        g.fillPath (iconPath);
}
