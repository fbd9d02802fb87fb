#include "Rotary_LAF_interface.h"

#include "GuiScale.h"

#include <cmath>

void Rotary_LAF_interface::setScale (const float& newScale)
{
    scale = newScale;
    redraw = true;
}

bool Rotary_LAF_interface::isRenderableScale (float s) noexcept
{
    return std::isfinite (s) && s >= 1.0f / GuiScale::designHeight;
}
