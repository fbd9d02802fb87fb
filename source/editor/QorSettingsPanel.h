#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/SwitchKinds.h"

/** The pop-over that the top bar's settings button opens: the level meters' speed switch with
    its title and its two end labels, and a close button. Leaving the panel's area closes it and
    turns the settings button off; a click on an end label moves the switch to that end. The
    editor binds the switch and names its labels. Message thread only.
*/
class QorSettingsPanel : public juce::Component
{
public:
    /** The cross in the panel's top left corner. */
    class CloseButton : public juce::Button
    {
    public:
        CloseButton();

        /** Rebuilds the cross for the size and the GUI scale. Message thread. */
        void resized() override;

        /** Strokes the cross 2 s thick in the light colour: at alpha 0xbf while down, full while
            highlighted, 0x80 otherwise. Message thread. */
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        /** Two lines, 4 s in from each corner. */
        juce::Path cross;
        /** The GUI scale s at the last resize. */
        float thicknessUnit = 1.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
    };

    /** settingsButton (may be null) is turned off whenever the panel closes itself; it must
        outlive the panel. */
    explicit QorSettingsPanel (juce::Button* settingsButton);
    ~QorSettingsPanel() override;

    /** Places the switch, its labels and the close button for the GUI scale. Message thread. */
    void resized() override;

    /** A dark radial gradient in a rounded rectangle with a faint light rim. Message thread. */
    void paint (juce::Graphics& g) override;

    /** Always on top exactly while visible. Message thread. */
    void visibilityChanged() override;

    /** The panel's own exit and those of the switch, its end labels and the close button: a
        pointer still inside the panel's area keeps it open, anywhere else closes it.
        Message thread. */
    void mouseExit (const juce::MouseEvent& e) override;

    /** A release on the left end label sets the switch to its minimum, on the right one to its
        maximum. Message thread. */
    void mouseUp (const juce::MouseEvent& e) override;

    //==============================================================================
    /** Owns its SwitchMonitorSpeed_LAF. */
    SwitchMonitorSpeed speedSwitch;
    /** The switch's value when the panel was built. */
    float lastSpeed;
    /** 10 s and s after layout. */
    float corner = 5.0f;
    float border = 1.0f;
    CloseButton closeButton;
    juce::Button* settingsButton;

private:
    /** Hides the panel and turns the settings button off without notification. */
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QorSettingsPanel)
};
