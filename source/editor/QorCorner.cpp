/*
 * Draws a corner triangle and turns drags on it into window bounds that keep the open or closed
 * design ratio. A press stores the window's bounds, each drag works from those and the whole
 * offset, so rounding does not build up, and the release saves the settings. A press with Ctrl
 * resets the size instead and sets ctrlReset, which mutes the drag and release that follow.
 */
#include "editor/QorCorner.h"

#include "processor/Constants.h"

#include <limits>

namespace
{
    constexpr float designHeight = 446.0f;
}

// Keeps the address of closingField, which must outlive the corner; baseWidth reads it anew at
// each call and so follows the panel's state.
QorCorner::QorCorner (EditorInterface& e, const int& closingField) : editor (e), closing (&closingField)
{
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

void QorCorner::paint (juce::Graphics& g)
{
    g.setColour (lightColour);
    g.fillPath (triangle);
}

float QorCorner::baseWidth() const noexcept
{
    return *closing == 1 ? 636.0f : 946.0f;
}

void QorCorner::resetToDesignSize()
{
    auto& window = editor.getEditorComponent();
    window.setBounds (window.getX(), window.getY(), (int) baseWidth(), (int) designHeight);
}

void QorCorner::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown())
    {
        resetToDesignSize();
        ctrlReset = true;

        if (editor.getEditorConstrainer() != nullptr)
            editor.saveGuiSettings();

        return;
    }

    pressBounds = editor.getEditorComponent().getBounds();
}

void QorCorner::mouseDrag (const juce::MouseEvent& e)
{
    if (ctrlReset)
        return;

    if (e.mods.isCtrlDown())
    {
        // ctrlReset stays clear here, so letting go of Ctrl resumes the drag from pressBounds.
        resetToDesignSize();
        return;
    }

    auto& window = editor.getEditorComponent();
    const auto target = dragTarget (pressBounds, e.getOffsetFromDragStart(), baseWidth(), heightCap());

    if (auto* constrainer = editor.getEditorConstrainer())
        constrainer->setBoundsForComponent (&window, target, false, false, true, true);
    else if (auto* windowPositioner = window.getPositioner())
        windowPositioner->applyNewBounds (target);
    else
        window.setBounds (target);
}

void QorCorner::mouseUp (const juce::MouseEvent&)
{
    if (ctrlReset)
    {
        ctrlReset = false;
        return;
    }

    if (editor.getEditorConstrainer() != nullptr)
        editor.saveGuiSettings();
}

void QorCorner::mouseExit (const juce::MouseEvent&)
{
    ctrlReset = false;
}

juce::Rectangle<int> QorCorner::dragTarget (juce::Rectangle<int> press, juce::Point<int> offset,
                                            float base, double cap)
{
    const double verticalHeight = press.getHeight() + offset.y;
    // The movement asking for the larger window wins: from 946 x 446, an offset of (100, 0) gives
    // heights 446 and 493.15, hence 1046 x 493.
    const double horizontalHeight = (press.getWidth() + offset.x) * (double) designHeight / base;
    const double height = juce::jmin (cap, juce::jmax (verticalHeight, horizontalHeight));

    // A hair above the rounding error: without it a width that the horizontal movement asked
    // for exactly (1046 from 1046 / 946 of the height) would come back one pixel short.
    const auto side = [] (double v)
    { return v < 1.0 ? 0 : (int) (v + 1.0e-9); };
    return { press.getX(), press.getY(), side (height * base / (double) designHeight), side (height) };
}

double QorCorner::mainDisplayHeightCap()
{
    // No display (headless, or some remote-desktop states): the constrainer's limits alone apply.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return 0.95 * display->userArea.getHeight();

    // Infinity drops out of the jmin in dragTarget, leaving the height to the mouse.
    return std::numeric_limits<double>::infinity();
}
