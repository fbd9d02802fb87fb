/*
 * Moves the pointer's screen position into the component's coordinates, then tests bounds before
 * hitTest.
 */
#include "controls/PointerOver.h"

#include "controls/GuiSeams.h"

bool isPointerOver (juce::Component& component)
{
    const auto local = component.getLocalPoint (nullptr, GuiSeams::getPointerScreenPosition());
    return component.getLocalBounds().contains (local) && component.hitTest (local.x, local.y);
}
