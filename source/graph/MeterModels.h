#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** Levels at or below this are silence: a frame this quiet moves neither bar nor readout. */
constexpr float meterSilenceLevel = 2.0f / 4294967296.0f;
/** Levels at or below this sit at the foot of a meter's scale. */
constexpr float meterFootLevel = 3.2e-5f;
/** The level of +180 dB, from where the readouts show "INF": louder values, infinity included,
    are shown as this, so that bars and the history stay finite and fall back in bounded time. */
constexpr float meterCeilingLevel = 1.0e9f;

/** A peak in dB as the readouts show it: 20 log10 (max (level, meterSilenceLevel)) rounded to
    0.01 dB (halves away from zero), in single precision. */
float meterPeakDb (float level) noexcept;

//==============================================================================
/** The model of one gain-reduction bar, growing down from the top of its column. The line itself
    is the bar, from its anchor (start) to its moving end. The frame values it shows come from the
    engine's meter feed; the model only turns them into geometry and a peak. Message thread. */
class GR_MonitorGraph : public juce::Line<float>
{
public:
    /** range: the processor's graphZoomFloor (dB, negative), read at every use; peakStore: the
        held value of the readout this model raises. Both must outlive the model. */
    GR_MonitorGraph (const std::atomic<float>& range, std::atomic<float>& peakStore);
    virtual ~GR_MonitorGraph() = default;

    /** Puts the bar's last end back on its anchor (the column is shown anew). */
    virtual void reset();

    /** Takes a frame's smallest gain; `frames` is not used (no hold, no decay). */
    virtual void update (const float& value, const float& frames);

    /** Lays the bar out in a column at x of the given width; `top` is not used. */
    virtual void setGeometry (const float& x, const float& top, const float& width, const float& height,
                              const float& thickness);

    /** The bar length for a linear level as a fraction of the usable height: 0 at the foot level
        and below, else (R - 20 log10 level) / R. Not clamped. */
    float levelToPosition (const float& level) const noexcept;

    /** Bar length as a fraction of usableHeight (levelToPosition of the last value shown). */
    float position;
    /** Level models: the held level (linear), decaying between updates; gain reduction: 1.1. */
    float heldLevel;
    /** Column height less the thickness given to setGeometry, pixels. */
    float usableHeight = 0.0f;
    /** x of the bar's centre line. */
    float xCentre = 0.0f;
    /** y of the top of the track: half the thickness. */
    float top = 0.0f;
    /** y of the bar end when the bar last moved; the anchor after reset. */
    float lastBarEnd = 0.0f;
    /** The whole usable height at xCentre, from the anchor. */
    juce::Line<float> track;
    /** y of the bottom of the track. */
    float bottom = 0.0f;
    /** The range floor in dB (negative). */
    const std::atomic<float>* range;
    /** The readout's held value this model raises (levels) or lowers (gain reduction). */
    std::atomic<float>* peakStore;
    /** peakStore changed since the readout was last refreshed. */
    bool peakChanged = false;

protected:
    /** The column's usable height, top, bottom and centre line. */
    void layOutColumn (float x, float width, float height, float thickness) noexcept;

    /** The y of a bar end `position` of the usable height away from its anchor, kept finite and
        never on the far side of the anchor. */
    float barEnd (float anchor, float direction, float position) const noexcept;

    /** The frame value to show: a NaN reads as `whenNaN`, and a level above meterCeilingLevel
        (an infinite one included) as that level. */
    static float finiteLevel (float value, float whenNaN) noexcept;
};

//==============================================================================
/** The model of one input or output level bar, growing up from the bottom of its column: it
    jumps up to each louder frame and then falls by decayStep of the usable height per display
    frame. Message thread. */
class MonitorGraph : public GR_MonitorGraph
{
public:
    MonitorGraph (const std::atomic<float>& range, std::atomic<float>& peakStore);

    void reset() override;

    /** Takes a frame's largest level and the display frames elapsed since the last update. */
    void update (const float& value, const float& frames) override;

    void setGeometry (const float& x, const float& top, const float& width, const float& height,
                      const float& thickness) override;

    /** The decay step for the meter-speed control's value v (0 to 100): from 0.0030395 at 0 to
        0.2058313 at 100, in single precision. */
    static float decayStepForMeterSpeed (float v) noexcept;

    /** Fall of the held bar per display frame, as a fraction of the usable height; the editor
        writes it from the meter-speed control. */
    float decayStep = 0.025f;
};
