/*
 * Turns clicks, drags and wheel turns on a button into new values for the zoom switch. Each
 * gesture reads the switch's current value, adds a step, clamps and writes it back; no copy of the
 * floor is kept here. The press, drag and release share lastY and dragged, and dragged decides
 * whether a release counts as a click. Only the drag refreshes the button's text itself.
 */
#include "graph/ZoomLabel2.h"

#include "controls/GuiScale.h"
#include "controls/SwitchKinds.h"
#include "graph/GraphScale.h"
#include "graph/ZoomSelector.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    constexpr float dragDbPerPixel = 0.2f;
    constexpr float fineFactor = 0.1f;
    constexpr float minimumWheelStep = 0.01f;
}

Zoom2Label_LAF::Zoom2Label_LAF()
    : textColour (lightColour), font (futuraMediumFont().withHeight (11.0f))
{
}

void Zoom2Label_LAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    g.setColour (textColour);

    if (highlighted)
    {
        g.fillPath (arrowsPath);
        g.setFont (font);
        g.drawText (button.getButtonText(), textRect, juce::Justification::centred, true);
    }
    else
    {
        g.strokePath (magnifierPath, juce::PathStrokeType (iconThickness));
    }
}

//==============================================================================
ZoomLabel2::ZoomLabel2 (SwitchZoom& switchToMove)
    : zoomSwitch (&switchToMove), look (std::make_unique<Zoom2Label_LAF>())
{
    setWantsKeyboardFocus (false);
    setLookAndFeel (look.get());
}

ZoomLabel2::~ZoomLabel2()
{
    setLookAndFeel (nullptr);
}

void ZoomLabel2::setBoundsScaled (const float& x, const float& y, const float& w, const float& h, const float& scale)
{
    setBounds ((int) x, (int) y, (int) w, (int) h);

    // The shapes follow the GUI scale, while the font follows the scale passed in.
    const float e = getGuiScale().scale;

    look->arrowsPath.clear();
    look->arrowsPath.addTriangle (12.0f * e, 5.0f * e, w - 12.0f * e, 5.0f * e, w / 2.0f, 0.0f);
    look->arrowsPath.addTriangle (12.0f * e, h - 5.0f * e, w - 12.0f * e, h - 5.0f * e, w / 2.0f, h);

    look->font = look->font.withHeight (12.0f * scale);
    look->textRect = { 0.0f, 0.0f, w, h };

    look->magnifierPath.clear();
    look->magnifierPath.addEllipse (w / 2.0f, h / 2.0f - 4.0f * e, 6.0f * e, 6.0f * e);
    // A separate sub-path for the handle. It ends about 2.4 e from the circle's centre, inside the
    // radius of 3 e, so no gap shows between them.
    look->magnifierPath.startNewSubPath (w / 2.0f - 5.0f * e, h / 2.0f + 5.0f * e);
    look->magnifierPath.lineTo (w / 2.0f + e, h / 2.0f + 0.35f * e);
    look->iconThickness = e;
}

//==============================================================================
void ZoomLabel2::mouseDown (const juce::MouseEvent& event)
{
    // The framework's press is left out on purpose: the button never fires a click.
    lastY = event.position.y;
}

void ZoomLabel2::mouseDrag (const juce::MouseEvent& event)
{
    // y grows downwards, so upward movement is positive: 10 px up from -48 gives +2 dB and -46, or
    // -47.8 with shift.
    float amount = (lastY - event.position.y) * dragDbPerPixel;

    if (event.mods.isShiftDown())
        amount *= fineFactor;

    // A purely sideways move is not a drag, so its release still steps the value.
    if (amount == 0.0f)
        return;

    dragged = true;
    const float v = (float) zoomSwitch->getValue();
    zoomSwitch->setValue (GraphScale::clampZoomFloor (v + amount), juce::sendNotificationSync);
    // Each event measures from the previous one, so pressing shift midway changes only the
    // movement that follows, and turning back at a range end takes effect at once.
    lastY = event.position.y;
    // Read back from the switch, so the text shows the value it holds after clamping.
    setButtonText (ZoomSelector::textOfZoomFloor ((float) zoomSwitch->getValue()));
}

void ZoomLabel2::mouseUp (const juce::MouseEvent& event)
{
    if (! dragged)
    {
        const bool fine = event.mods.isShiftDown();
        const float step = fine ? 10.0f : 1.0f;
        const float v = (float) zoomSwitch->getValue();
        float next = event.position.y < (float) getHeight() / 2.0f ? v + step : v - step;

        // Only the 1 dB step lands on whole numbers: -47.6 raised gives -46.6, then -47. The 10 dB
        // step keeps the fraction and gives -37.6.
        if (! fine)
            next = std::nearbyint (next);

        zoomSwitch->setValue (GraphScale::clampZoomFloor (next), juce::sendNotificationSync);
    }

    dragged = false;
}

void ZoomLabel2::mouseExit (const juce::MouseEvent& event)
{
    juce::TextButton::mouseExit (event);
    dragged = false;
}

void ZoomLabel2::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // An event delivered twice carries the same time. Without this test the repeat would move the
    // floor again, by at least the minimum step.
    if (event.eventTime == lastWheelTime)
        return;

    lastWheelTime = event.eventTime;

    if (event.mods.isAnyMouseButtonDown())
        return;

    // The larger axis wins and a tie goes to the vertical one; horizontal movement counts with its
    // sign turned.
    float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    if (wheel.isReversed)
        amount = -amount;

    const float v = (float) zoomSwitch->getValue();
    float delta = zoomSwitch->getWheelStep (v, amount);

    if (event.mods.isShiftDown())
        delta *= fineFactor;

    if (delta == 0.0f || ! std::isfinite (delta))
        return;

    // Raises a tiny step to the minimum without losing its direction: -0.004 becomes -0.01. Zero
    // has already returned above, so it is never turned into a step.
    const float next = v + std::max (std::abs (delta), minimumWheelStep) * (delta > 0.0f ? 1.0f : -1.0f);
    const auto snapped = (float) zoomSwitch->snapValue (next, juce::Slider::notDragging);
    // Clamped after snapping, so a snapped value cannot leave the zoom range.
    zoomSwitch->setValue (GraphScale::clampZoomFloor (snapped), juce::sendNotificationAsync);
}
