#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** True when the pointer (as GuiSeams reports it) lies over component itself: inside its bounds
    where its hitTest accepts it, children left out. Stands in for Component::isMouseOver, so the
    answer is the same with or without a display. Message thread. */
bool isPointerOver (juce::Component& component);
