#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "RoundedShapes.h"

#include <atomic>
#include <functional>

/** The look of every toggle button: it paints one of two cached images, rendered at twice the
    button's size and drawn at half scale, and renders them again only after setScale. This base
    draws a plain caption button (a glossy rounded box with the button's text); the icon looks
    derive from it and replace renderStateImages. Each look belongs to the one button that owns
    it. Message thread only, except where a member says otherwise.
*/
class QorTooggleButton_LAF : public juce::LookAndFeel_V4
{
public:
    QorTooggleButton_LAF() = default;
    ~QorTooggleButton_LAF() override = default;

    /** Stores the GUI scale and asks for a new rendering at the next paint; width and height are
        not used. Message thread (the button's scaled-bounds operation). */
    virtual void setScale (float width, float height, const float& referenceScale);

    /** Renders onImage and offImage for the button's current size and text. A button without
        area leaves both images invalid and keeps the rendering due for the next paint.
        Message thread. */
    virtual void renderStateImages (juce::ToggleButton& button);

    /** Renders when asked to, then draws the image of the button's toggle state (a button that
        is not toggleable always shows onImage). Message thread (the button's paint). */
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The opacity a cached image is drawn with: 0.85 while the button is down, halved while the
        look is not active. */
    static float imageOpacity (bool isDown, bool isActive) noexcept;

    /** Radii of the box, set from the corner flags at every rendering (the thickness is unused). */
    RoundedCornersRect corners;

    /** Shown while the toggle is on; by the undo, redo and copy looks while the button is enabled. */
    juce::Image onImage;

    /** Shown while the toggle is off; by the undo, redo and copy looks while it is disabled. */
    juce::Image offImage;

    /** Which corners of the box are rounded; the editor's layout clears some for buttons side by
        side. A change shows at the next rendering. */
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;

    /** (0, 0, 2 x width, 2 x height) of the last rendering. */
    juce::Rectangle<float> imageBounds;

    /** The cached icon outline of the show-graph look. */
    juce::Path iconPath;

    /** GUI scale given by setScale. */
    float scale = 1.0f;

    /** False draws the whole button at half opacity (the plug-in is off); shows at the next paint.
        Written by the editor on the message thread. */
    std::atomic<bool> active { true };

    /** The images must be rendered again before the next draw. */
    std::atomic<bool> needsRedraw { true };

protected:
    /** Common start of every rendering: new cleared images of twice the button's size,
        imageBounds and the corner radii from the flags. False when the button has no area: the
        images are then invalid and the rendering stays due. */
    bool beginStateImages (const juce::ToggleButton& button);

    /** Runs draw on a context for onImage with the light colour set, then for offImage with the
        grey one: the colour of everything drawn into that image unless the look says otherwise. */
    void drawIntoStateImages (const std::function<void (juce::Graphics&)>& draw);

    /** Draws the box over boxArea (light in onImage, grey in offImage, with the current radii,
        gloss and rim), then runs drawIcon on each image with the dark colour set. */
    void drawBoxesWithIcon (juce::Rectangle<float> boxArea, const std::function<void (juce::Graphics&)>& drawIcon);

    /** Renders when asked to, then draws onImage when showOn, else offImage, at half scale. */
    void drawCachedImage (juce::Graphics& g, juce::ToggleButton& button, bool showOn, bool isDown);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorTooggleButton_LAF)
};
