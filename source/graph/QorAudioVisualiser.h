#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/MeterFeed.h"

#include <array>
#include <atomic>

class QorWrenAudioProcessor;

/** The level history in the graph's square: the last 200 display frames of input and output
    level as two translucent areas rising from the bottom, and the gain as a line dipping from the
    top, on a 90 dB scale whose top edge is 0 dB and bottom edge the graph's range floor.

    It takes every frame the engine closed in the meter feed's history FIFO, one point per display
    frame, and is fed only while visible. Message thread. */
class QorAudioVisualiser : public juce::Component
{
public:
    static constexpr int historyLength = 200;

    /** Registers with the processor (when no other history is registered), which must outlive
        it. Message thread. */
    explicit QorAudioVisualiser (QorWrenAudioProcessor& processor);
    /** Unregisters first, so the engine stops feeding before anything goes. Message thread. */
    ~QorAudioVisualiser() override;

    /** Hidden: detached and no longer fed; shown (when not attached): an empty picture, then
        attached and fed. Message thread (prepare's call is posted there). */
    void visibilityChanged() override;

    /** Takes the GUI scale and the range into the transform; the paths follow at the next
        consumption. Message thread. */
    void resized() override;

    /** Message thread. */
    void paint (juce::Graphics& g) override;

    /** A vertical blank at nowMs (the high-resolution millisecond clock): consumes when more than
        15 ms passed since the last accepted one. Message thread. */
    void handleVBlank (double nowMs);

    /** Adds `frames` display frames to the carried fraction and appends every frame now due to
        the histories, then rebuilds the paths and repaints. Message thread. */
    void consumePendingFrames (const double& frames);

    /** Builds the three paths from the histories and applies pathTransform. Message thread. */
    void rebuildPaths();

    /** A linear value on the history's scale: 0 below 3.2e-5, else (-90 - 20 log10 v) / -90. */
    static float historyLevel (float value) noexcept;

    /** Fills and outlines of the level areas, and the gain line. */
    juce::Colour inputFillColour { 0x05ffffd2 };
    juce::Colour outputFillColour { 0x0dffffd2 };
    juce::Colour inputStrokeColour { 0x33ffffd2 };
    juce::Colour outputStrokeColour { 0x66ffffd2 };
    juce::Colour gainLineColour { 0xffff6545 };
    /** The carried fraction of display frames and the clock of the last accepted vertical blank. */
    MeterFramePacer framePacer;
    /** The owner of the engine and its meter feed. */
    QorWrenAudioProcessor* processor;
    /** The processor's graphZoomFloor: the range floor in dB (negative). */
    const std::atomic<float>* range;
    /** GUI scale of the last resized. */
    float scale = 1.0f;
    /** The points drawn, oldest first, on the history's scale. */
    std::array<float, historyLength> inputHistory, outputHistory, gainHistory;
    /** The shapes drawn, in pixels; rebuilt after each consumption, storage reserved once. */
    juce::Path inputPath, outputPath, gainPath;
    /** Maps history space (point index, history level) to pixels. */
    juce::AffineTransform pathTransform;
    /** Attached while visible. */
    juce::VBlankAttachment vblank;

private:
    /** Histories back to silence and unity gain, paths empty. */
    void clearPicture();
    /** Appends `due` frames from the feed (a bounded number), rebuilds and repaints. */
    void takeFrames (int due);

    MeterFeed& feed;
};
