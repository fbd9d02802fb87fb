/*
 * Implements how the knobs and the fader react to the mouse and follow the GUI scale. A press
 * records an anchor and a start value, each drag event computes its value afresh from these two,
 * and the release clears the state and ends the gesture. The knobs share the free functions for
 * these steps, and the ratio knob adds a click band and a reversible drag direction. Layout goes
 * through setBoundsScaled, which reads the global scale for fonts and bounds.
 */
#include "controls/SliderKinds.h"

#include "controls/GuiScale.h"
#include "graph/QorHandle.h"
#include "processor/Constants.h"

#include <cmath>
#include <optional>

namespace
{
    // A proportion of the travel: 250 pixels cover all of it, whatever the knob's size.
    constexpr double knobTravelPerPixel = 0.004;
    // In the slider's own units: a drag over the full height changes the value by 48, whatever the
    // range.
    constexpr float faderUnitsPerHeight = 48.0f;

    void installLook (juce::Component& c, juce::LookAndFeel* look)
    {
        if (&c.getLookAndFeel() != look)
            c.setLookAndFeel (look);
    }

    // The casts drop the fraction of position and size separately, so the right edge can fall
    // short: x 10.6 with width 20.6 gives 10 to 30, not 31.
    void setTruncatedBounds (juce::Component& c, float x, float y, float width, float height)
    {
        c.setBounds ((int) x, (int) y, (int) width, (int) height);
    }

    void setTitleAndEndFonts (MySlider& s)
    {
        s.descLabel.setFont (futuraMediumFont().withHeight (12.0f * s.scale));
        s.minLabel.setFont (futuraMediumFont().withHeight (10.0f * s.scale));
        s.maxLabel.setFont (futuraMediumFont().withHeight (10.0f * s.scale));
    }

    // Takes the GUI scale; true when the fonts must follow it.
    bool takeScale (MySlider& s)
    {
        s.scale = getGuiScale().scale;
        // Exact comparison is enough, as both are copies of the same setting.
        if (s.scale == s.lastScale)
            return false;

        s.lastScale = s.scale;
        return true;
    }

    // The radius is half the width, and the rim is outside: in a 50 x 50 knob, point (0, 25) lies
    // 25 from the centre and misses.
    bool isInsideKnobCircle (const juce::Component& c, int x, int y)
    {
        const auto cx = c.getWidth() / 2;
        const auto cy = c.getHeight() / 2;
        return std::hypot ((float) (x - cx), (float) (y - cy)) < (float) cx;
    }

    // Steps of a knob press after the double-click test and the gesture's opening. beforeAnchor runs
    // in a press without ctrl before the drag is anchored (the ratio knob's click band).
    template <typename BeforeAnchor>
    void pressKnob (MySlider& k, const juce::MouseEvent& e, BeforeAnchor&& beforeAnchor)
    {
        // Comes first, so that the reset or jump below follows the gesture's opening.
        k.onGestureBegin();
        k.dragMoved = false;

        if (e.mods.isCtrlDown())
        {
            // Blocks dragging until the release, so a small movement after the reset does not move
            // the value away again.
            k.resetDone = true;
            k.setValue (k.resetValue, juce::sendNotificationAsync);
        }
        else
        {
            beforeAnchor();
            // Read after beforeAnchor, since a jump made there is already the slider's value and
            // must be where the drag starts.
            k.anchorY = k.lastY = (float) e.y;
            k.startValue = (float) k.getValue();
        }

        if (! k.textBox.isVisible())
            k.textBox.setVisible (true);

        k.pressed = true;
        k.fineMode = e.mods.isShiftDown();
        k.altMode = e.mods.isAltDown();
    }

    // The value a knob drag asks for, before the slider snaps it; nothing when the drag changes
    // nothing. direction -1 reverses the drag.
    std::optional<double> knobDragTarget (MySlider& k, const juce::MouseEvent& e, float direction, bool lightsHandle)
    {
        // A knob of no size shows nothing to drag.
        if (k.resetDone || k.getWidth() <= 0 || k.getHeight() <= 0)
            return std::nullopt;

        // Runs once per press, at the first drag event, even if the movement is still too small to
        // change the value.
        if (! k.dragMoved)
        {
            k.dragMoved = true;

            if (k.linkedHandle != nullptr && ! k.linkedHandle->graphHidden)
            {
                if (lightsHandle)
                    k.linkedHandle->alpha = 1.0f;

                k.linkedHandle->label.setVisible (true);
                k.linkedHandle->repaint();
            }
        }

        k.lastY = e.position.y;

        // Small jitter during a click does not count as a drag and leaves the value alone.
        if (! e.mouseWasDraggedSinceMouseDown())
            return std::nullopt;

        // y grows downwards, so moving up gives a positive distance. 50 pixels up add 50 x 0.004 =
        // 0.2, taking a knob from proportion 0.5 to 0.7. Shift scales the whole distance since the
        // press, not just the latest movement.
        const auto d = (k.anchorY - e.position.y) * direction;
        const auto factor = e.mods.isShiftDown() ? (double) (d * k.fineDragFactor) : (double) d;
        const auto p = juce::jlimit (0.0f, 1.0f, (float) (k.valueToProportionOfLength (k.startValue) + factor * knobTravelPerPixel));
        return juce::jlimit (k.getMinimum(), k.getMaximum(), k.proportionOfLengthToValue (p));
    }

    void setDraggedValue (MySlider& k, double v)
    {
        // setValue applies the range's interval but not the overridable snapValue hook, which is
        // therefore called here. Listeners hear each step before the next drag event.
        k.setValue (k.snapValue (v, juce::Slider::absoluteDrag), juce::sendNotificationSync);
    }

    void releaseKnob (MySlider& k)
    {
        k.resetDone = false;
        k.dragMoved = false;
        k.pressed = false;
        // Last, so whatever it calls already finds the knob released.
        k.onGestureEnd();
    }
}

//==============================================================================
void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! isDoubleClick (e))
        pressKnob (*this, e, [] {});
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (const auto v = knobDragTarget (*this, e, 1.0f, false))
        setDraggedValue (*this, *v);
}

void KnobSlider::mouseUp (const juce::MouseEvent&)
{
    // pressKnob is skipped for a double click, so releaseKnob, which ends the gesture, must be
    // skipped as well.
    if (! doubleClickSeen)
        releaseKnob (*this);
}

bool KnobSlider::hitTest (int x, int y)
{
    return isInsideKnobCircle (*this, x, y);
}

//==============================================================================
RotarySlider::RotarySlider (RotarySlider_LAF* lookToUse) : look (lookToUse)
{
    installLook (*this, look);
}

RotarySlider::~RotarySlider()
{
    setLookAndFeel (nullptr);
}

void RotarySlider::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    if (takeScale (*this))
        setTitleAndEndFonts (*this);

    setTruncatedBounds (*this, x, y, width, height);
}

//==============================================================================
RatioSlider::RatioSlider (RatioSlider_LAF* lookToUse) : look (lookToUse)
{
    infinityLabel.setText (infinityText, juce::dontSendNotification);
    infinityLabel.setColour (juce::Label::textColourId, accentColour);
    infinityLabel.setJustificationType (juce::Justification::centred);
    infinityLabel.setEditable (false, false);
    infinityLabel.clickToSet = true;
    infinityLabel.clickValue = infiniteRatioValue;
    infinityLabel.owner = this;
    installLook (*this, look);
}

RatioSlider::~RatioSlider()
{
    setLookAndFeel (nullptr);
}

void RatioSlider::mouseDown (const juce::MouseEvent& e)
{
    if (isDoubleClick (e))
        return;

    pressKnob (*this, e, [this, &e]
               {
        // Without a look or outside the band, the press starts an ordinary drag from the current
        // value.
        if (look == nullptr || ! look->getClickBand().contains (e.position, 1.0f))
            return;

        // Jump to the pressed angle; the travel is centred on 12 o'clock.
        dragDirection = -1.0f;
        const auto halfWidth = (float) getWidth() / 2.0f;
        // With these arguments the angle is 0 at the top and grows clockwise: a press to the right
        // of the centre gives a quarter turn, to the left minus a quarter.
        const auto a = std::atan2 (e.position.x - halfWidth, halfWidth - e.position.y);
        const auto rotary = getRotaryParameters();
        const auto span = rotary.endAngleRadians - rotary.startAngleRadians;

        if (span > 0.0f)
        {
            // With a span of 270 degrees, the top gives 135 / 270 = 0.5 and a press at 90 degrees
            // gives 225 / 270 = 0.83. Presses in the gap at the bottom are limited to the nearer
            // end.
            const auto p = juce::jlimit (0.0f, 1.0f, (a + span / 2.0f) / span);
            setValue ((float) proportionOfLengthToValue (p), juce::sendNotificationAsync);
        } });
}

void RatioSlider::mouseDrag (const juce::MouseEvent& e)
{
    // After a press on the band dragDirection is -1: moving up then lowers the value, and the stop
    // below is lifted.
    auto v = knobDragTarget (*this, e, dragDirection, true);
    if (! v)
        return;

    // A drag coming from the finite ratios stops at the infinite one; alt, a start above it or a
    // press on the click band lets it pass into the negative ratios.
    if (! e.mods.isAltDown() && getValue() <= infiniteRatioValue && dragDirection >= 0.0f)
        v = juce::jmin (*v, (double) infiniteRatioValue);

    setDraggedValue (*this, *v);
}

void RatioSlider::mouseUp (const juce::MouseEvent&)
{
    if (doubleClickSeen)
        return;

    dragDirection = 1.0f;
    releaseKnob (*this);
}

void RatioSlider::mouseExit (const juce::MouseEvent& e)
{
    MySlider::mouseExit (e);
    dragDirection = 1.0f;
}

void RatioSlider::setLabelsAlpha (const float& alpha)
{
    MySlider::setLabelsAlpha (alpha);
    infinityLabel.setAlpha (alpha);
}

// The first step whose limit lies above s wins, so the table must stay in ascending order. A scale
// of 0.6 gives 25, hence a label 15 pixels wide; a scale equal to a limit takes the next step.
float RatioSlider::infinityLabelWidthFactor (float s)
{
    struct Step
    {
        float below;
        float width;
    };
    constexpr Step steps[] { { 0.57f, 28.0f }, { 0.64f, 25.0f }, { 0.76f, 22.0f }, { 0.8f, 21.0f }, { 0.885f, 20.0f } };

    for (const auto& step : steps)
        if (s < step.below)
            return step.width;

    return 19.0f;
}

void RatioSlider::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    if (takeScale (*this))
    {
        setTitleAndEndFonts (*this);
        infinityLabel.setFont (futuraMediumFont().withHeight (15.0f * scale));
    }

    setTruncatedBounds (*this, x, y, width, height);
    // Placed in the same coordinates as the knob, across its right edge: at scale 1 the label
    // starts 11 pixels inside it and ends 8 beyond. Its vertical place follows from the width, as
    // for a round knob.
    setTruncatedBounds (infinityLabel, x + width - 11.0f * scale, y + width / 2.0f - 9.0f * scale,
                        scale * infinityLabelWidthFactor (scale), 15.0f * scale);
}

//==============================================================================
MasterSlider::MasterSlider()
{
    installLook (*this, &look);
}

MasterSlider::~MasterSlider()
{
    // look is a member and dies before the component base class does, so it must be detached here.
    setLookAndFeel (nullptr);
}

void MasterSlider::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    scale = getGuiScale().scale;
    // Set before the bounds, because a new size can run resize code at once.
    look.setScale (scale);
    setTruncatedBounds (*this, x, y, width, height);
    setTitleAndEndFonts (*this);
}

//==============================================================================
LinearSlider::LinearSlider (Rotary_LAF_interface* lookToUse)
{
    installLook (*this, lookToUse);
    setVelocityBasedMode (false);
    setSliderSnapsToMousePosition (false);
    lastY = 0.0f;
}

LinearSlider::~LinearSlider()
{
    setLookAndFeel (nullptr);
}

void LinearSlider::mouseDown (const juce::MouseEvent& e)
{
    // The fader moves vertically, so the y position and y fields are passed; mouseDrag depends on
    // anchorY, startValue and dragging.
    pressAlongAxis (e, (float) e.y, anchorY, lastY, dragging);
}

void LinearSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A fader of no height has no travel to drag along.
    if (! dragging || resetDone || getHeight() <= 0)
        return;

    lastY = (float) e.y;
    // At a height of 240 a pixel is worth 0.2 units, so 60 pixels up add 12. The negative factor
    // makes upward movement raise the value.
    auto delta = ((float) e.y - anchorY) * (-faderUnitsPerHeight / (float) getHeight());
    if (e.mods.isShiftDown())
        delta *= fineDragFactor;

    // No limiting is needed here, as setValue keeps the result inside the slider's range. The
    // value changes at once; listeners hear of it later, possibly once for several moves.
    setValue (startValue + delta, juce::sendNotificationAsync);
}

void LinearSlider::mouseUp (const juce::MouseEvent&)
{
    if (doubleClickSeen)
        return;

    dragging = false;
    resetDone = false;
    pressed = false;
    onGestureEnd();
}

void LinearSlider::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    scale = getGuiScale().scale;
    setTruncatedBounds (*this, x, y, width, height);
    descLabel.setFont (futuraMediumFont().withHeight (12.0f * scale));
}
