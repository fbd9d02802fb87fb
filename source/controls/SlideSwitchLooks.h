#pragma once

#include "controls/SwitchSlider_LAF.h"

#include <functional>

/** What the looks of the sliding switches share: a dark rounded track over the whole switch and
    a light knob centred on the slider position, both rendered into images at twice the display
    size from the slider's size at the time of rendering, and drawn at half size. The geometry
    only asks for new images when the GUI scale changed. Message thread only.
*/
class SlidingSwitch_LAF : public SwitchSlider_LAF
{
public:
    ~SlidingSwitch_LAF() override;

    /** Stores the geometry; a changed GUI scale asks for new images. The knob's size is taken
        from the slider at the next rendering. Message thread. */
    void setSwitchGeometry (const float& x, const float& y, const float& width, const float& height) override;

    /** The knob's travel: from width / travelDivisor to as far from the right end (rounded to
        whole pixels); no text box. Message thread. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The opacities a drawing uses for the track, the accent bar and the knob (the dark mask
        under a knob is always opaque). */
    struct Opacities
    {
        float track = 1.0f, bar = 1.0f, knob = 1.0f;
    };

protected:
    /** The knob's travel begins at width / travelDivisor. */
    explicit SlidingSwitch_LAF (float travelDivisor);

    /** Sets the knob's size (the slider's width / knobDivisor less the gap, the slider's height)
        and renderScale from the current GUI scale. */
    void takeKnobSize (const juce::Slider&, float knobDivisor);

    /** An image of width x height pixels with shape filled in colour (with gloss and rim when
        glossy) and then icon drawn over it in the dark colour; invalid when the size is not
        positive. */
    static juce::Image renderShape (int width, int height, const RoundedCornersPath& shape, juce::Colour colour,
                                    bool glossy, const std::function<void (juce::Graphics&)>& icon = {});

    /** Renders the knob (light, with icon), its dark mask and the track of the looks whose knob
        is half the switch wide, for the slider's current size. */
    void renderHalfWidthKnob (const juce::Slider&, juce::Image& knob, juce::Image& mask, juce::Image& track,
                              const std::function<void (juce::Graphics&)>& icon);

    /** Draws the track, then, while the value is above 0, the accent bar from the left end to
        the knob with the opaque mask where the knob goes, then the knob at position. */
    void drawBarredSlide (juce::Graphics&, const juce::Slider&, float position, const juce::Image& knob,
                          const juce::Image& mask, const juce::Image& track, Opacities) const;

private:
    float travelDivisor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlidingSwitch_LAF)
};

/** Look of the hold-time switch: a padlock on the knob, the track filled in the accent colour up
    to the knob. Message thread only. */
class SwitchHold_LAF : public SlidingSwitch_LAF
{
public:
    SwitchHold_LAF();
    ~SwitchHold_LAF() override;

    /** Renders first when redraw is set, then draws. Message thread (the slider's paint). */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** Track and bar at half while the plug-in is off; a pressed knob and bar at 0.85. */
    static Opacities opacities (bool pressed, bool isPluginOn) noexcept;

    juce::Image knobImage, maskImage, trackImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchHold_LAF)
};

/** Look of the look-ahead time switch: as the hold look without an icon, dimmed to half while
    look-ahead is off (active clear) and again while the plug-in is off. Its pressed state is the
    switch's pressed flag, since the mouse is down on the look-ahead button over the switch.
    Message thread only. */
class SwitchLAH_LAF : public SlidingSwitch_LAF
{
public:
    SwitchLAH_LAF();
    ~SwitchLAH_LAF() override;

    /** Renders first when redraw is set, then draws. Message thread (the slider's paint). */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** e = (1 while active, else 0.5) x (1 while the plug-in is on, else 0.5): the track at e,
        bar and knob at e, times 0.85 while pressed. */
    static Opacities opacities (bool pressed, bool isActive, bool isPluginOn) noexcept;

    juce::Image knobImage, maskImage, trackImage;

    /** The pressed flag of the look-ahead switch last rendered for (not owned), else null;
        refreshed at every rendering. */
    const bool* pressedFlag = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchLAH_LAF)
};

/** Look of the level-meter speed switch: as the hold look, with the value written on the knob
    instead of an icon. Message thread only. */
class SwitchMonitorSpeed_LAF : public SlidingSwitch_LAF
{
public:
    SwitchMonitorSpeed_LAF();
    ~SwitchMonitorSpeed_LAF() override;

    /** Renders first when redraw is set, then draws. Message thread (the slider's paint). */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** The text written on the knob: the framework's general form of the value. */
    static juce::String valueText (double value);

    juce::Image knobImage, maskImage, trackImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchMonitorSpeed_LAF)
};

/** Look of the graph-range switch: a knob a fifth of the switch wide with a magnifier, on a track
    rounded on the right only (the zoom label adjoins on the left); no accent bar.
    Message thread only. */
class SwitchZoom_LAF : public SlidingSwitch_LAF
{
public:
    SwitchZoom_LAF();
    ~SwitchZoom_LAF() override;

    /** Renders first when redraw is set, then draws. Message thread (the slider's paint). */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** Track and knob at half while the plug-in is off, the knob at 0.85 of that while pressed. */
    static Opacities opacities (bool pressed, bool isPluginOn) noexcept;

    juce::Image knobImage, trackImage;

private:
    void renderImages (const juce::Slider&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchZoom_LAF)
};
