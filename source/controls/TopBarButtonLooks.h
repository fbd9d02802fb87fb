#pragma once

#include "QorTooggleButton_LAF.h"

/*  The icon looks of the top bar's buttons. They draw no box: the icon stands on a transparent
    background, light in onImage and grey in offImage. Message thread only.
*/

/** Undo arrow; shows onImage while the button is enabled (its parents included) and offImage
    while it is disabled, whatever its toggle state. */
class UndoButton_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;

    /** Message thread (the button's paint). */
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The arrow's body for an image of width x height at GUI scale s: along the top, down the
        right side and back to the middle, its corners rounded. */
    static juce::Path arrowBody (float width, float height, float s);

    /** Strokes body 2.4s wide with curved joints and rounded ends, then fills head. */
    static void drawArrow (juce::Graphics& g, const juce::Path& body, const juce::Path& head, float s);

protected:
    /** Renders the undo arrow, moved by transform. */
    void renderArrow (juce::ToggleButton& button, const juce::AffineTransform& transform);
};

/** The undo arrow mirrored left to right; enabled-driven like the undo look. */
class RedoButton_LAF : public UndoButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** "A", "/" and "B": on (B selected) shows "B" light, off shows "A" light; the rest is grey. */
class AB_Button_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** The word "Copy"; enabled-driven like the undo look. */
class CopyButton_LAF : public UndoButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** A cog wheel with a hole, centred on (H / 2, H / 2) of the image: at the left of a wide button. */
class SettingsButton_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};

/** A question mark. */
class HelpButton_LAF : public QorTooggleButton_LAF
{
public:
    void renderStateImages (juce::ToggleButton& button) override;
};
