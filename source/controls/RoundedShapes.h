#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Outline thickness and the four corner radii of a rounded rectangle, in pixels. */
struct RoundedCornersRect
{
    float thickness = 1.0f;
    float cornerTopLeft = 2.0f;
    float cornerTopRight = 2.0f;
    float cornerBottomRight = 2.0f;
    float cornerBottomLeft = 2.0f;
};

/** A rounded rectangle kept as a path, drawn filled or as an outline, with optional gloss and
    rim. Message thread only. */
struct RoundedCornersPath
{
    /** The area as integers; the switches test presses against it. */
    juce::Rectangle<int> hitArea;

    /** The outline, made by rebuildPath. */
    juce::Path path;

    /** 0: drawn as an outline of corners.thickness; 1: filled. */
    juce::int32 filled = 0;

    RoundedCornersRect corners;

    /** The rectangle the shape covers: a filled shape covers it exactly, and an outline has its
        outer edge on it. */
    juce::Rectangle<float> area;

    /** Half the area's width and height, kept by the switch looks together with the area. */
    juce::Point<float> halfSize;

    /** Rebuilds path from area, filled and corners. */
    void rebuildPath();

    /** Fills or strokes path in g's current colour, then adds the gloss and the rim when asked. */
    void draw (juce::Graphics& g, const bool& withGradient, const bool& withRim) const;
};

/** Fills r, with each corner rounded by its own radius, in g's current colour; withGloss adds
    the gloss and the rim. Message thread only. */
void drawRoundedCornersRect (juce::Graphics& g, juce::Rectangle<float> r,
                             const float& cornerTopLeft, const float& cornerTopRight,
                             const float& cornerBottomRight, const float& cornerBottomLeft,
                             const bool& withGloss);
