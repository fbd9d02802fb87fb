/*
 * Draws popup menus and tooltips for a contact sheet by calling their look objects directly, with
 * no menu or window opened. Each cell is measured first and drawn later: makeCells fixes the
 * sizes, and the stored draw functions run when renderSheet paints the row. Both halves must use
 * the same look and the same measurements, so the draw functions hold copies of them. The
 * registrar at the end adds the family to the list before main goes through it.
 */
#include "SnapshotRegistry.h"

#include "controls/PopupLooks.h"
#include "processor/Constants.h"

namespace
{
    struct MenuLine
    {
        juce::String text, shortcut;
        bool separator = false, active = true, highlighted = false;
    };

    // Draws a menu the way the framework lays it out: border, then the items at their ideal sizes.
    SnapshotCell menuCell (juce::String caption, float s, std::vector<MenuLine> lines)
    {
        // The look takes a plain pointer to the scale, so the float lives on the heap and the draw
        // function captures scale too, although it never reads it. Without that capture the
        // pointer would dangle once menuCell returns.
        auto look = std::make_shared<RightClickTextEditorPopup_LAF> (nullptr);
        auto scale = std::make_shared<float> (s);
        look->scaleSource = scale.get();

        const auto border = look->getPopupMenuBorderSize();
        int width = 0, height = 0;
        std::vector<int> heights;

        for (auto& line : lines)
        {
            int w = 0, h = 0;
            // The framework measures an item's text and shortcut together.
            const auto measured = line.shortcut.isEmpty() ? line.text : line.text + "   " + line.shortcut;
            look->getIdealPopupMenuItemSize (measured, line.separator, 0, w, h);
            width = juce::jmax (width, w);
            heights.push_back (h);
            height += h;
        }

        // The border goes round the whole block of items. With a border of 2 and items 80 and 120
        // wide, the menu is 124 wide and both items are drawn 120 wide at x = 2.
        width += 2 * border;
        height += 2 * border;

        return { caption, width, height, [look, scale, lines, heights, width, height, border] (juce::Graphics& g)
                 {
                     look->drawPopupMenuBackground (g, width, height);
                     int y = border;
                     for (size_t i = 0; i < lines.size(); ++i)
                     {
                         const auto& line = lines[i];
                         // The two false values are the framework's ticked and has-submenu flags;
                         // the null pointers mean no icon and no text colour of the item's own.
                         look->drawPopupMenuItem (g, { border, y, width - 2 * border, heights[i] }, line.separator, line.active,
                                                  line.highlighted, false, false, line.text, line.shortcut, nullptr, nullptr);
                         y += heights[i];
                     }
                 } };
    }

    SnapshotCell tooltipCell (juce::String caption, const juce::String& text)
    {
        auto look = std::make_shared<ToolTipWindow_LAF> (nullptr);
        // Only the size of the result is used, because the cell is drawn from (0, 0).
        const auto bounds = look->getTooltipBounds (text, {}, { 0, 0, 4000, 4000 });

        return { caption, bounds.getWidth(), bounds.getHeight(), [look, text, bounds] (juce::Graphics& g)
                 {
                     look->drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
                 } };
    }

    std::vector<SnapshotCell> makeCells (float s)
    {
        const auto item = [] (juce::String text, juce::String shortcut, bool active, bool highlighted)
        {
            return MenuLine { text, shortcut, false, active, highlighted };
        };
        const MenuLine separator { {}, {}, true, true, false };

        const std::vector<MenuLine> editing {
            item ("Cut", "Ctrl+X", true, false),
            item ("Copy", "Ctrl+C", true, true),
            item ("Paste", "Ctrl+V", false, false),
            separator,
            item ("Delete", {}, true, false),
            item ("Select All", "Ctrl+A", true, false),
        };

        return {
            menuCell ("menu: Copy highlighted, Paste disabled", s, editing),
            menuCell ("menu: disabled item highlighted", s, { item ("Undo", {}, false, true), item ("Redo", {}, true, false) }),
            tooltipCell ("tooltip, short", "Turns the compressor on or off."),
            tooltipCell ("tooltip, long (wraps)",
                         "The level above which the compressor reduces the gain. Drag the handle in the graph, "
                         "turn the knob, or double-click the value and type a new one, e.g. -12 dB."),
        };
    }

    const SnapshotFamilyRegistrar registrar { { "PopupLooks", makeCells } };
}
