#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A soft shadow of a path: dropped behind it, or cast inside it from its edge.
    The shadow is rendered only where it can be seen: the shape plus the blur margin, cut to
    the clip region grown by the same margin. Message thread only. */
struct PathShadow
{
    juce::Colour colour; // ARGB; the shadow's darkest part
    int offsetX = 0; // pixels the shadow is moved by
    int offsetY = 0;
    int radius = 0; // blur radius in pixels; 0 paints the hard shape
    int spread = 0; // pixels by which the shape grows before it is blurred

    /** Paints the shadow of path, moved by the offset, grown by spread (when above 0) and blurred. */
    void drawOuter (juce::Graphics& g, const juce::Path& path) const;

    /** Paints a shadow inside path, cast by its edge moved by the offset and pushed in by spread
        (when above 1); nothing is painted outside path. */
    void drawInner (juce::Graphics& g, const juce::Path& path) const;
};
