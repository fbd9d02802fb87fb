#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graph/GainMonitor_Ruler.h"
#include "graph/LevelLabel.h"
#include "graph/MeterModels.h"
#include "graph/MeterSourceToggle.h"
#include "engine/MeterFeed.h"

#include <atomic>

class QorWrenAudioProcessor;

/** The meter strip at the right of the editor: per processed channel a gain-reduction bar
    hanging from the top and input and output bars rising from the bottom, in columns "GR", "IN"
    and "OUT", with rulers behind them, peak readouts and captions above (placed by the editor)
    and a toggle that makes the input meter show the key.

    The bars follow the frames the engine closes in its meter feed, one frame per channel on each
    display frame. Registered with the processor while it exists. Message thread, except
    pluginOff, which any thread may write. */
struct GainMonitors : public juce::Component,
                      public juce::SettableTooltipClient
{
    /** The toggle type the meters own (see MeterSourceToggle). */
    using SourceToggle = MeterSourceToggle;

    /** Builds the strip and registers it with the processor, which must outlive it. Message thread. */
    explicit GainMonitors (QorWrenAudioProcessor& processor);
    /** Unregisters first, so the engine stops feeding before anything goes. Message thread. */
    ~GainMonitors() override;

    /** Lays the strip out for the current GUI scale; x and y in editor coordinates. Message thread. */
    void setMeterBounds (const float& x, const float& y, const float& width, const float& height);

    /** Justification, colours and first texts of the readouts and captions. Message thread. */
    void initLabels();

    /** Message thread. */
    void paint (juce::Graphics& g) override;

    /** Shown: the bars start again from their anchors with nothing pending, and the vertical
        blank is attached; hidden: detached. Message thread (prepare's call is posted there). */
    void visibilityChanged() override;

    /** A vertical blank at nowMs (the high-resolution millisecond clock): consumes when more than
        15 ms passed since the last accepted one, and stops while the plug-in is off and the bars
        rest. Message thread. */
    void handleVBlank (double nowMs);

    /** Adds `frames` display frames to the carried fraction; when at least one is due, takes one
        frame per channel into the models and readouts and repaints. Message thread. */
    void consumePendingFrames (const double& frames);

    /** The owner of the engine and its meter feed. */
    QorWrenAudioProcessor* processor;
    /** The peak readouts, declared before the models that raise their held values. */
    LevelLabel inputReadout { -100.0f }, outputReadout { -100.0f };
    LevelLabel gainReductionReadout { 0.0f };
    /** Per channel: input level, output level and gain-reduction bars. */
    MonitorGraph inputModels[2];
    MonitorGraph outputModels[2];
    GR_MonitorGraph gainReductionModels[2];
    /** The carried fraction of display frames. */
    MeterFramePacer framePacer;
    /** Makes the input meter show the key (bound by the editor to its state property). */
    SourceToggle sourceToggle;
    /** The processor's mainChannelCount: the channels shown, read at every use. */
    const std::atomic<int>* channelCount;
    /** Ticks behind the three columns (children of the strip). */
    GainMonitor_Ruler inputRuler, outputRuler, gainReductionRuler;
    /** Text colour of the captions. */
    juce::Colour captionColour { 0xffffffd2 };
    /** "IN", "OUT" and "GR" above the columns (the editor adds them to itself). */
    juce::Label inputCaption, outputCaption, gainReductionCaption;
    /** Widths of the tracks and bars, pixels. */
    float trackThickness = 0.0f, barThickness = 0.0f;
    /** The y a level bar rests at. */
    float restLimit = 0.0f;
    /** Fill of the level bars (written by the editor). */
    juce::ColourGradient levelGradient;
    /** GUI scale of the last layout. */
    float guiScale = 1.0f;
    /** 6 x the GUI scale; the editor builds levelGradient from it. */
    float gradientScale = 6.0f;
    /** Clock at the last accepted vertical blank, ms. */
    double lastConsumeTime;
    /** Attached while visible. */
    juce::VBlankAttachment vblank;
    /** The plug-in is switched off (written by the editor). Any thread. */
    std::atomic<bool> pluginOff { false };
    /** The meters stopped refreshing while off. */
    bool idle = false;

private:
    /** The processed channels the meters show, 0 to 2. */
    int shownChannels() const noexcept;

    MeterFeed& feed;
};
