/*
 * Keeps the scale for the next rebuild, raises redraw even when setScale gets an unchanged value,
 * and rejects NaN, infinite or tiny scales.
 */
#include "Rotary_LAF_interface.h"

#include "GuiScale.h"

#include <cmath>

void Rotary_LAF_interface::setScale (const float& newScale)
{
    scale = newScale;
    scaleGiven = true;
    redraw = true;
}

float Rotary_LAF_interface::getScaleForRebuild() const noexcept
{
    return scaleGiven ? scale : getGuiScale().scale;
}

bool Rotary_LAF_interface::isRenderableScale (float s) noexcept
{
    return std::isfinite (s) && s >= 1.0f / GuiScale::designHeight;
}
