/*
 * Checks the look-and-feel classes for tooltips and for the right-click menu of a text editor.
 * Most tests call the look's size and draw methods directly, paint into an image and compare
 * pixels or sizes with values worked out from the scale. The tooltip look is run under a GUI scale
 * set for the scope, while the menu look reads its scale through a pointer given at construction.
 * The last two tests open a real menu and a real tooltip window, and expect them to take the sizes
 * and positions that the same look reports.
 */
#include "controls/PopupLooks.h"

#include "gui/GuiTestSupport.h"
#include "processor/Constants.h"

namespace
{
    const juce::String shortTip ("Sets the threshold.");
    const juce::String longTip ("The level above which the compressor starts to reduce the gain, shown in the graph as "
                                "the point where the transfer curve leaves the diagonal; drag the handle or type a value.");

    // The defaults describe an ordinary active item, so a test sets just the fields it is about,
    // and empty braces stand for a plain "Copy" entry.
    struct PopupItem
    {
        bool separator = false, active = true, highlighted = false;
        juce::String text { "Copy" }, shortcut;
    };

    // On the menu's own background, or on a transparent one to read the alpha of what is drawn.
    juce::Image drawItem (RightClickTextEditorPopup_LAF& look, juce::Rectangle<int> area, const PopupItem& item,
                          juce::Colour background = darkColour)
    {
        // The image reaches to the area's right and bottom edges. The two fixed false arguments
        // are the tick and the submenu arrow, and the null pointers are the icon and the text
        // colour, so none of these adds pixels to what is measured.
        return GuiTest::paintImage (
            area.getRight(), area.getBottom(), 1.0f, [&] (juce::Graphics& g)
            { look.drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, false, false,
                                      item.text, item.shortcut, nullptr, nullptr); },
            background);
    }

    // The expected colour is blended here because the image holds the finished mix: a light tint
    // at alpha 0x13, 19 of 255, over the menu's background.
    const auto faintLight = darkColour.overlaidWith (juce::Colour (0x13ffffd2));

    int maxAlpha (const juce::Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    }
}

TEST (PopupLooks, TooltipOpensAwayFromThePointerTowardsTheMiddle)
{
    // The parent spans x from 100 to 900 and y from 50 to 650. Pointers such as (0, 0) and (2000,
    // 2000) further down lie outside it, and the tooltip must still end up inside.
    const juce::Rectangle<int> parent (100, 50, 800, 600); // centre (500, 350)

    for (float scale : { 1.0f, 2.0f })
    {
        GuiTest::ScopedGuiScale scoped (scale);
        ToolTipWindow_LAF look (nullptr);
        const auto bounds = look.getTooltipBounds (shortTip, { 500, 350 }, parent);
        const auto w = bounds.getWidth(), h = bounds.getHeight();
        const auto layout = look.layoutTooltipText (shortTip, juce::Colours::black);

        EXPECT_EQ (look.scale, scale);
        // The margins are rounded first, then the sum with the text size is cut to a whole number:
        // a text 101.7 wide at scale 1 gives 20 + 101.7 = 121.7, so 121.
        EXPECT_EQ (w, (int) ((float) juce::roundToInt (20.0f * scale) + layout.getWidth()));
        EXPECT_EQ (h, (int) ((float) juce::roundToInt (20.0f * scale) + layout.getHeight()));

        // The gap is wider on the right of the pointer than on the left, 24 against 12 at scale 1,
        // and each distance is scaled and rounded by itself.
        const auto right = juce::roundToInt (24.0f * scale), left = juce::roundToInt (12.0f * scale);
        const auto vertical = juce::roundToInt (6.0f * scale);

        // With scale 1 and the pointer at (800, 550), the tooltip's right edge is at 800 - 12 =
        // 788 and its bottom at 550 - 6 = 544. The last two cases pin the switch of sides: exactly
        // on the centre the tooltip still opens right and down, and one pixel further it opens
        // left and up.
        const struct
        {
            const char* where;
            juce::Point<int> pointer;
            juce::Point<int> topLeft;
        } cases[] {
            { "bottom right", { 800, 550 }, { 800 - left - w, 550 - vertical - h } },
            { "top left", { 200, 100 }, { 200 + right, 100 + vertical } },
            { "top right", { 800, 100 }, { 800 - left - w, 100 + vertical } },
            { "bottom left", { 200, 550 }, { 200 + right, 550 - vertical - h } },
            { "centre", { 500, 350 }, { 500 + right, 350 + vertical } },
            { "right of centre", { 501, 351 }, { 501 - left - w, 351 - vertical - h } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.where) + " at scale " + juce::String (scale));
            const auto tip = look.getTooltipBounds (shortTip, c.pointer, parent);
            EXPECT_EQ (tip, juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, w, h));
            EXPECT_TRUE (parent.contains (tip));
        }

        // Near the edges it is moved back inside.
        for (auto pointer : { juce::Point<int> { 890, 60 }, { 110, 640 }, { 890, 640 }, { 110, 60 }, { 0, 0 }, { 2000, 2000 } })
            EXPECT_TRUE (parent.contains (look.getTooltipBounds (longTip, pointer, parent))) << pointer.toString();
    }
}

TEST (PopupLooks, ALongTooltipWrapsIntoBalancedLines)
{
    for (float scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        GuiTest::ScopedGuiScale scoped (scale);
        ToolTipWindow_LAF look (nullptr);
        // The returned bounds are dropped. The look goes through a bounds query before its layout
        // is measured, the same order as in the test above, where look.scale is compared after
        // such a call.
        look.getTooltipBounds (longTip, {}, { 0, 0, 2000, 2000 });
        const auto layout = look.layoutTooltipText (longTip, juce::Colours::black);

        ASSERT_GT (layout.getNumLines(), 1);
        // The limit scales with the GUI: 400 at scale 1 and 200 at scale 0.5.
        EXPECT_LE (layout.getWidth(), (float) juce::roundToInt (400.0f * scale));

        // Both start beyond any real line width, so the first line replaces them.
        float shortest = 1.0e9f, longest = 0.0f;
        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            const auto width = layout.getLine (i).getLineBoundsX().getLength();
            shortest = juce::jmin (shortest, width);
            longest = juce::jmax (longest, width);
        }
        // Filling lines greedily could leave a single word on the last one. Here, if the longest
        // line is 380 wide, the shortest has to be wider than 228.
        EXPECT_GT (shortest, 0.6f * longest);
    }
}

TEST (PopupLooks, TooltipIsALightBoxWithABlackOutline)
{
    GuiTest::ScopedGuiScale scoped (1.0f);
    ToolTipWindow_LAF look (nullptr);
    const auto bounds = look.getTooltipBounds (shortTip, {}, { 0, 0, 1000, 1000 });
    const auto image = GuiTest::paintImage (bounds.getWidth(), bounds.getHeight(), 1.0f, [&] (juce::Graphics& g)
                                            { look.drawTooltip (g, shortTip, bounds.getWidth(), bounds.getHeight()); });

    const auto middleY = bounds.getHeight() / 2;
    // The outline gets a tolerance of 8, the fill, white at alpha 0xf2, one of 2. Halfway down the
    // left side the rounded corners have no influence.
    GuiTest::expectPixelNear (image, 0, middleY, juce::Colours::black, 8);
    GuiTest::expectPixelNear (image, 3, middleY, juce::Colour (0xf2ffffff), 2);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 0, 0)); // rounded corner

    // Dark text inside the margins.
    bool text = false;
    // The scan keeps 10 pixels away from each side, half of the 20 added to the text size, so the
    // black outline cannot be taken for text.
    for (int x = 10; x < bounds.getWidth() - 10; ++x)
        for (int y = 10; y < bounds.getHeight() - 10; ++y)
            text = text || image.getPixelAt (x, y).getBrightness() < 0.3f;
    EXPECT_TRUE (text);
}

TEST (PopupLooks, PopupMenuSizesFollowTheScale)
{
    // The expected sizes grow in proportion to the scale. The item heights match 1.3 times the
    // font height, rounded: 14 gives 18.2 and 18, 7 gives 9.1 and 9, 28 gives 36.4 and 36.
    const struct
    {
        float scale;
        float font;
        int border, separatorWidth, itemHeight;
    } cases[] {
        { 1.0f, 14.0f, 4, 40, 18 },
        { 0.5f, 7.0f, 2, 20, 9 },
        { 2.0f, 28.0f, 8, 80, 36 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        // The look is given the address of this variable, which is declared before it and
        // therefore outlives it.
        auto scale = c.scale;
        RightClickTextEditorPopup_LAF look (&scale);

        EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), c.font);
        EXPECT_EQ (look.getPopupMenuBorderSize(), c.border);

        int width = 0, height = 0;
        // A separator's width follows the scale but its height does not: it is 10 without a
        // standard height, and otherwise the standard height itself.
        look.getIdealPopupMenuItemSize ({}, true, 0, width, height);
        EXPECT_EQ (width, c.separatorWidth);
        EXPECT_EQ (height, 10);
        look.getIdealPopupMenuItemSize ({}, true, 24, width, height);
        EXPECT_EQ (height, 24);

        look.getIdealPopupMenuItemSize ("Select All", false, 0, width, height);
        EXPECT_EQ (height, c.itemHeight);
        // The text width is rounded up so the label is not cut short, and one item height is added
        // on each side.
        EXPECT_EQ (width, (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Select All")) + 2 * c.itemHeight);

        // A standard height caps the font at height / 1.3.
        look.getIdealPopupMenuItemSize ("Select All", false, 13, width, height);
        EXPECT_EQ (height, 13);
        // 13 / 1.3 = 10, so fonts of 14 and 28 shrink to 10, while the 7 of scale 0.5 is already
        // smaller and stays. The side space is again twice the item height, 26.
        const auto capped = juce::jmin (c.font, 13.0f / 1.3f);
        EXPECT_EQ (width, (int) std::ceil (look.getPopupMenuFont().withHeight (capped).getStringWidthFloat ("Select All")) + 26);
    }
}

TEST (PopupLooks, PopupMenuBackgroundIsDarkWithAFaintOutline)
{
    auto scale = 2.0f;
    RightClickTextEditorPopup_LAF look (&scale);
    const auto image = GuiTest::paintImage (100, 60, 1.0f, [&] (juce::Graphics& g)
                                            { look.drawPopupMenuBackground (g, 100, 60); });

    // At scale 2 the outline is inset: column 0 is still plain background, column 2 carries the
    // line, and column 4 is background again.
    GuiTest::expectPixelNear (image, 50, 30, darkColour, 0);
    GuiTest::expectPixelNear (image, 0, 30, darkColour, 0);
    GuiTest::expectPixelNear (image, 2, 30, darkColour.overlaidWith (juce::Colour (0x40ffffd2)), 1);
    GuiTest::expectPixelNear (image, 50, 2, darkColour.overlaidWith (juce::Colour (0x40ffffd2)), 1);
    GuiTest::expectPixelNear (image, 4, 30, darkColour, 0);
}

TEST (PopupLooks, SeparatorsStayAtLeastOnePixelThick)
{
    for (auto [scale, thickness] : { std::pair { 0.5f, 1 }, { 1.0f, 1 }, { 2.0f, 2 } })
    {
        SCOPED_TRACE (scale);
        RightClickTextEditorPopup_LAF look (&scale);
        PopupItem separator;
        separator.separator = true;
        const auto image = drawItem (look, { 0, 0, 100, 10 }, separator);

        // Rows are counted down one column in the middle, where the separator is the one thing
        // that differs from the background.
        int rows = 0;
        for (int y = 0; y < 10; ++y)
            rows += image.getPixelAt (50, y) != darkColour ? 1 : 0;
        EXPECT_EQ (rows, thickness);

        GuiTest::expectPixelNear (image, 50, 4, faintLight, 1); // round (4.5) = 4
        // This is the last column left of the line: 6 at scale 1 and 13 at scale 2. At scale 0.5,
        // 3.5 rounds to 4, which gives column 3.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (7.0f * scale) - 1, 4), darkColour);
    }
}

TEST (PopupLooks, HighlightsActiveItemsAndDrawsInactiveOnesAtHalfAlpha)
{
    auto scale = 1.0f;
    RightClickTextEditorPopup_LAF look (&scale);
    const juce::Rectangle<int> area (0, 0, 120, 22);

    PopupItem highlighted;
    highlighted.highlighted = true;
    GuiTest::expectPixelNear (drawItem (look, area, highlighted), 3, 3, faintLight, 1);
    EXPECT_EQ (drawItem (look, area, highlighted).getPixelAt (1, 1), darkColour); // inside the 2-pixel margin

    EXPECT_EQ (drawItem (look, area, {}).getPixelAt (3, 3), darkColour);
    // On a transparent background the alpha comes from the drawn text alone; on the dark one every
    // pixel would be opaque.
    EXPECT_GT (maxAlpha (drawItem (look, area, {}, juce::Colours::transparentBlack)), 200);

    PopupItem inactive;
    inactive.active = false;
    // Set on purpose, so that the inactive state has to win over the highlight.
    inactive.highlighted = true;
    EXPECT_EQ (drawItem (look, area, inactive).getPixelAt (3, 3), darkColour); // never highlighted
    const auto dimmed = drawItem (look, area, inactive, juce::Colours::transparentBlack);
    EXPECT_GT (maxAlpha (dimmed), 60);
    // Half alpha is 0x80, with 1 allowed for rounding. The lower bound above makes sure the text
    // is dimmed rather than left out.
    EXPECT_LE (maxAlpha (dimmed), 0x80 + 1);
}

TEST (PopupLooks, ShortcutTextSitsAtTheRight)
{
    auto scale = 1.0f;
    RightClickTextEditorPopup_LAF look (&scale);
    PopupItem item;
    // The default "Copy" is cleared so that the leftmost painted pixel belongs to the shortcut.
    item.text = {};
    item.shortcut = "Ctrl+C";
    const auto image = drawItem (look, { 0, 0, 160, 22 }, item, juce::Colours::transparentBlack);

    int leftmost = 160;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 160; ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                leftmost = juce::jmin (leftmost, x);
    EXPECT_GT (leftmost, 80);
}

namespace
{
    // Looks through the desktop's top-level components for a showing one named "menu". The result
    // is null when there is none, which the callers use both to wait for a menu to open and to
    // wait for it to close.
    juce::Component* findOpenMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    }
}

TEST (PopupLooks, OpensAMenuSizedByTheLookUnderDisplay)
{
    QORWREN_SKIP_WITHOUT_DISPLAY();

    for (float scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        RightClickTextEditorPopup_LAF look (&scale);
        juce::PopupMenu menu;
        menu.setLookAndFeel (&look);
        menu.addItem (1, "Cut");
        menu.addItem (2, "Copy");
        menu.addSeparator();
        menu.addItem (3, "Select All", false);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 }));

        juce::Component* window = nullptr;
        // showMenuAsync returns at once, so messages must be handled until the window shows. The
        // check has to stop the test on failure, since window is dereferenced below.
        ASSERT_TRUE (GuiTest::pumpMessageLoopUntil ([&]
                                                    { return (window = findOpenMenuWindow()) != nullptr; }));

        int itemHeight = 0, separatorWidth = 0, separatorHeight = 0, widest = 0;
        // "Select All" is the longest of the three labels, so its ideal width decides the width of
        // the menu.
        look.getIdealPopupMenuItemSize ("Select All", false, 0, widest, itemHeight);
        look.getIdealPopupMenuItemSize ({}, true, 0, separatorWidth, separatorHeight);
        const auto border = look.getPopupMenuBorderSize();

        EXPECT_EQ (window->getWidth(), 2 * border + widest);
        // At scale 1 this is 2 * 4 + 3 * 18 + 10 = 72, and at scale 0.5 it is 2 * 2 + 3 * 9 + 10 =
        // 41.
        EXPECT_EQ (window->getHeight(), 2 * border + 3 * itemHeight + separatorHeight);

        // Waiting until no menu shows keeps the next pass from finding this one, and keeps the
        // look and its scale alive while the menu is up.
        juce::PopupMenu::dismissAllActiveMenus();
        GuiTest::pumpMessageLoopUntil ([]
                                       { return findOpenMenuWindow() == nullptr; });
    }
}

TEST (PopupLooks, ShowsATooltipAboveLeftNearTheBottomRightUnderDisplay)
{
    QORWREN_SKIP_WITHOUT_DISPLAY();

    GuiTest::ScopedGuiScale scoped (1.0f);
    ToolTipWindow_LAF look (nullptr);
    juce::TooltipWindow window (nullptr, 0);
    window.setLookAndFeel (&look);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // 40 pixels in from the bottom right corner is well past the middle of the screen, so the
    // tooltip has to open to the left and above.
    const auto pointer = area.getBottomRight() - juce::Point<int> (40, 40);
    window.displayTip (pointer, shortTip);
    GuiTest::pumpMessageLoop();

    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getBounds(), look.getTooltipBounds (shortTip, pointer, area));
    EXPECT_LT (window.getRight(), pointer.x);
    EXPECT_LT (window.getBottom(), pointer.y);

    window.hideTip();
    window.setLookAndFeel (nullptr);
}
