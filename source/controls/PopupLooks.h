#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the right-click menu of the slider value boxes: the editor's colours and sizes
    that follow the GUI scale. Message thread only. */
class RightClickTextEditorPopup_LAF : public juce::LookAndFeel_V4
{
public:
    /** scaleSource: the GUI scale, read at every use; must outlive the look (null reads as 1). */
    explicit RightClickTextEditorPopup_LAF (const float* scaleSource);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    const float* scaleSource;

private:
    float scale() const;

    JUCE_DECLARE_NON_COPYABLE (RightClickTextEditorPopup_LAF)
};

/** The look of the help mode's tooltips: a light rounded box with dark justified text, sized by
    the GUI scale and placed away from the pointer towards the middle of the editor.
    Message thread only. */
class ToolTipWindow_LAF : public juce::LookAndFeel_V4
{
public:
    /** helpButton: the button that switched help mode on (kept, not used). */
    explicit ToolTipWindow_LAF (juce::Button* helpButton);

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The tip's text in lines of balanced length, at most round (400 * scale) wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    juce::Button* helpButton;

    /** The GUI scale at the last measuring of a tip. */
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (ToolTipWindow_LAF)
};
