/*
 * Draws popup menus and tooltips with sizes that follow the GUI scale. The menu look reads the
 * scale through its pointer at each use, while the tooltip look stores it in getTooltipBounds and
 * draws with the stored value, so a tip must be measured before it is drawn. In both looks,
 * measuring and drawing share one source of font or text layout, which keeps the boxes in step
 * with their text.
 */
#include "PopupLooks.h"

#include "GuiScale.h"
#include "processor/Constants.h"

namespace
{
    const juce::Colour menuOutlineColour { 0x40ffffd2 };
    const juce::Colour menuHighlightColour { 0x13ffffd2 };
    const juce::Colour tooltipFillColour { 0xf2ffffff };
}

RightClickTextEditorPopup_LAF::RightClickTextEditorPopup_LAF (const float* source) : scaleSource (source) {}

float RightClickTextEditorPopup_LAF::scale() const
{
    return scaleSource != nullptr ? *scaleSource : 1.0f;
}

void RightClickTextEditorPopup_LAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto s = scale();
    g.fillAll (darkColour);
    g.setColour (menuOutlineColour);
    // At scale 2 a menu 200 wide gets its outline from x = 2 to 198, 1 pixel thick.
    g.drawRect (juce::Rectangle<float> (s, s, (float) width - 2.0f * s, (float) height - 2.0f * s), s / 2.0f);
}

void RightClickTextEditorPopup_LAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isSeparator, bool isActive, bool isHighlighted,
                                                       bool, bool, const juce::String& text,
                                                       const juce::String& shortcutKeyText,
                                                       const juce::Drawable*, const juce::Colour*)
{
    const auto s = scale();

    if (isSeparator)
    {
        auto r = area.reduced (juce::roundToInt (7.0f * s), 0);
        // Centres the line: of 11 rows at scale 1, 5 are cut from the top, 1 is filled and 5 stay
        // below. The limits keep the line at least one pixel thick at small scales, yet never
        // taller than what is left.
        r.removeFromTop (juce::jmin (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f), r.getHeight()));
        g.setColour (menuHighlightColour);
        g.fillRect (r.removeFromTop (juce::jmin (juce::jmax (1, juce::roundToInt (s)), r.getHeight())));
        return;
    }

    auto r = area.reduced (juce::roundToInt (2.0f * s));
    auto textColour = lightColour;

    // An inactive item gets no highlight, even when isHighlighted is set.
    if (! isActive)
        textColour = lightColour.withMultipliedAlpha (0.5f);
    else if (isHighlighted)
    {
        g.setColour (menuHighlightColour);
        g.fillRect (r);
    }

    // Narrow menus get less side padding: at scale 1 a width of 80 gives 4 pixels, and from 100 on
    // it stays at 5.
    r.reduce (juce::jmin (juce::roundToInt ((float) area.getWidth() / 20.0f), juce::roundToInt (5.0f * s)), 0);

    auto font = getPopupMenuFont();
    // The factor 1.3 is the one getIdealPopupMenuItemSize uses, but here it applies to the height
    // after the inset: an item 18 high at scale 1 keeps 14 rows, so the font is capped at about
    // 10.8.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    r.reduce (juce::roundToInt (maxFontHeight / 2.0f), 0);

    g.setFont (font);
    g.setColour (textColour);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font RightClickTextEditorPopup_LAF::getPopupMenuFont()
{
    return helveticaFont().withHeight (14.0f * scale());
}

void RightClickTextEditorPopup_LAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                               int standardMenuItemHeight,
                                                               int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = juce::roundToInt (40.0f * scale());
        // A standard height given by the caller is taken as it is; the fallback of 10 does not
        // follow the scale.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // Without a standard height the font sets the item's: 14 * 1.3 gives 18 at scale 1. Otherwise
    // the font shrinks to fit, so a height of 13 limits it to 10.
    if (standardMenuItemHeight < 1)
        standardMenuItemHeight = juce::roundToInt (font.getHeight() * 1.3f);
    else if (font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight;
    // Adds one item height on each side for the insets of drawPopupMenuItem: text 50.2 wide in an
    // item 18 high asks for 51 + 36 = 87.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

int RightClickTextEditorPopup_LAF::getPopupMenuBorderSize()
{
    return juce::roundToInt (4.0f * scale());
}

ToolTipWindow_LAF::ToolTipWindow_LAF (juce::Button* button) : helpButton (button) {}

juce::TextLayout ToolTipWindow_LAF::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::horizontallyJustified);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, helveticaFont().withHeight (10.0f * scale), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, (float) juce::roundToInt (400.0f * scale));
    return layout;
}

juce::Rectangle<int> ToolTipWindow_LAF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // Must come first: the layout below and the later drawTooltip both read this member.
    scale = getGuiScale().scale;

    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // The 20 is twice the inset of 10 at which drawTooltip places the text.
    const auto w = (int) ((float) juce::roundToInt (20.0f * scale) + layout.getWidth());
    const auto h = (int) ((float) juce::roundToInt (20.0f * scale) + layout.getHeight());

    // Away from the pointer, towards the middle of the editor.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - juce::roundToInt (12.0f * scale) - w
                                                         : screenPos.x + juce::roundToInt (24.0f * scale);
    // At scale 1, a pointer at y = 500 in the lower half and a tip 40 high give y = 454, so the
    // tip ends 6 pixels above the pointer.
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - juce::roundToInt (6.0f * scale) - h
                                                         : screenPos.y + juce::roundToInt (6.0f * scale);

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void ToolTipWindow_LAF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (tooltipFillColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f * scale);

    g.setColour (juce::Colours::black);
    // Inset by half the line's thickness, so the line stays within the filled box: at scale 2 the
    // inset is 1 and the radius 9 against the fill's 10.
    g.drawRoundedRectangle (scale / 2.0f, scale / 2.0f, w - scale, h - scale, 5.0f * scale - scale / 2.0f, scale);

    layoutTooltipText (text, darkColour)
        .draw (g, { 10.0f * scale, 10.0f * scale, juce::jmax (0.0f, w - 20.0f * scale), juce::jmax (0.0f, h - 20.0f * scale) });
}
