#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

#include "controls/MainPanelToggleLooks.h"
#include "controls/QorTooggleButton_LAF.h"

class MySlider;
class SwitchSlider;
struct QorButtonAttachment;
struct NA_QorButtonAttachment;

/** Root of every toggle button. It binds itself to an automatable parameter or to a property of
    the state tree; while bound to a parameter a press opens a change gesture (and an undo
    transaction) that the release closes, with the click's value inside it. It carries a caption
    that the editor fills and places above it, and takes its bounds with the GUI scale.
    Message thread only.
*/
class MyToggle_Button : public juce::ToggleButton
{
public:
    MyToggle_Button();

    /** Ends a gesture that a press still holds open, so the host never keeps a begin without an end. */
    ~MyToggle_Button() override;

    /** Sets the bounds (truncated to integers); the kinds pass a changed scale (or a forced
        redraw) on to their look. Message thread. */
    virtual void setBoundsScaled (float x, float y, float width, float height,
                                  const float& newScale, const bool& forceRedraw) = 0;

    /** Binds the button to the parameter id of state; ends an open gesture and any previous
        binding first. A null state leaves it unbound; an id that names no parameter leaves clicks
        that only change the toggle. Message thread. */
    void attachToParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterId);

    /** Binds the button to the state property id of state; with withUndo every click is one undo
        step. Ends an open gesture and any previous binding first. Message thread. */
    void attachToStateProperty (juce::AudioProcessorValueTreeState* state, const juce::String& propertyId,
                                bool withUndo);

    /** Opens the gesture, then the framework's press. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** The framework's release (the click, when it completes one), then closes the gesture.
        Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    std::unique_ptr<QorButtonAttachment> parameterHolder;
    std::unique_ptr<NA_QorButtonAttachment> stateHolder;

    /** The bound parameter (not owned); null unless bound to one. */
    juce::RangedAudioParameter* parameter = nullptr;

    /** A press has opened a change gesture that its release has not closed yet. */
    std::atomic<bool> inGesture { false };

    /** Called first thing at a press and last thing at a release; the bindings fill them.
        Never empty. */
    std::function<void()> onGestureBegin = [] {};
    std::function<void()> onGestureEnd = [] {};

    /** Title text above the button, filled and placed by the editor's layout. */
    juce::Label caption;

    /** GUI scale last given to setBoundsScaled. */
    float scale = 1.0f;

    /** GUI scale last passed on to the look (-1: never, so the first call passes it on). */
    float lastScale = -1.0f;

private:
    /** Ends an open gesture, drops both holders and empties the gesture callbacks. */
    void unbind();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyToggle_Button)
};

/** The ordinary visible toggle: it owns its look and passes scale changes on to it.
    Message thread only. */
class QorToggle_Button : public MyToggle_Button
{
public:
    /** With a plain caption look. */
    QorToggle_Button();

    /** Takes ownership of look (not null; a subclass such as an icon look is fine). */
    explicit QorToggle_Button (QorTooggleButton_LAF* look);

    /** Removes the look from the button before it deletes it. */
    ~QorToggle_Button() override;

    /** Bounds truncated; the look renders anew at the next paint when the scale changed since
        it last heard of one, or when forceRedraw is set. Message thread. */
    void setBoundsScaled (float x, float y, float width, float height,
                          const float& newScale, const bool& forceRedraw) override;

    std::unique_ptr<QorTooggleButton_LAF> look;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorToggle_Button)
};

/** An invisible toggle that stands in for a switch: it holds an on/off value like any toggle,
    paints nothing and hands the mouse over to its companion switch. Message thread only. */
class Pretend_Button : public MyToggle_Button
{
public:
    /** companion: the switch it stands in for (not owned; may be null, then nothing is
        forwarded). It must outlive the button's use of it. */
    explicit Pretend_Button (SwitchSlider* companion);

    /** Removes the embedded look before it goes. */
    ~Pretend_Button() override;

    /** Sets the bounds only (truncated): the embedded look draws nothing. Message thread. */
    void setBoundsScaled (float x, float y, float width, float height,
                          const float& newScale, const bool& forceRedraw) override;

    /** Each forwards the unchanged event to the companion. Message thread. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** Forwarded once the pointer has left the press's column. Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** A release in the press's column switches the toggle (with its notifications); the release
        is then forwarded. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Forwarded only when the companion keeps a value box. Message thread. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    SwitchSlider* companion = nullptr;

    FILTER_Button_LAF embeddedLook;

protected:
    /** True when the event's x is the press's x rounded to a whole pixel. */
    static bool isInPressColumn (const juce::MouseEvent&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pretend_Button)
};

/** The side-chain filter's on/off button. It lies over one segment of the filter-type switch,
    takes no clicks itself and is pressed and released by that switch; while the filter is off
    the filter-frequency knob is disabled with a grey title and the switch shows no type selected.
    Message thread only.
*/
class FILTER_Button : public Pretend_Button
{
public:
    /** filterTypeSwitch: its companion, the filter-type switch (not owned). */
    explicit FILTER_Button (SwitchSlider* filterTypeSwitch);

    /** A toggle's own press and release, with the gesture around them. Message thread. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The wheel goes to the parent. Message thread. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** Nothing. Message thread. */
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    /** Makes showToggleState the button's onClick and runs it once, so the knob and the switch
        start in the state the button shows. The editor calls it after setting
        filterFrequencyControl. Message thread. */
    void installClickHandler();

    /** On: the knob's title light, the knob enabled, the switch's look active; off: grey title,
        knob disabled, look inactive. Then both are repainted. Without a knob only the switch
        follows. Message thread. */
    void showToggleState();

    /** The side-chain filter-frequency knob (not owned); may be null. */
    MySlider* filterFrequencyControl = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FILTER_Button)
};

/** The look-ahead on/off button. It lies over the look-ahead switch and passes every mouse event
    on, so the switch is operated through it and a click never toggles it (the switch's title
    label does); while look-ahead is off the switch is drawn dimmed with a grey title.
    Message thread only.
*/
class LOOKAHEAD_Button : public Pretend_Button
{
public:
    /** lookAheadSwitch: its companion, the look-ahead switch (not owned). */
    explicit LOOKAHEAD_Button (SwitchSlider* lookAheadSwitch);

    /** Forwarded unchanged. Message thread. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Forwarded without toggling. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Forwarded unchanged. Message thread. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Forwarded to the companion, which re-anchors its slide. Message thread. */
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    /** Makes showToggleState the button's onClick and runs it once. Message thread. */
    void installClickHandler();

    /** On: the switch's title light and its look active; off: grey title, look inactive; then the
        switch is repainted. Message thread. */
    void showToggleState();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LOOKAHEAD_Button)
};
