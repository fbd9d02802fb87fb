/*
 * Lays out and paints the settings pop-over and decides when it goes away. The constructor adds
 * the panel as mouse listener to the switch, its end labels and the close button, so their events
 * reach the same mouseExit and mouseUp as the panel's own. A click on the cross and a pointer that
 * leaves the area both end in close(), whose setVisible call leads to visibilityChanged. Sizes
 * come from the GUI scale at the last resized(), which paint() reuses.
 */
#include "editor/QorSettingsPanel.h"

#include "controls/GuiScale.h"
#include "controls/SlideSwitchLooks.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    /** Whole pixels for a size the scale gives: nearest integer, ties to even. */
    int evenPixels (float v) { return (int) std::nearbyint (v); }
}

//==============================================================================
QorSettingsPanel::CloseButton::CloseButton() : juce::Button ({}) {}

void QorSettingsPanel::CloseButton::resized()
{
    const float s = getGuiScale().scale;
    const float w = (float) getWidth(), h = (float) getHeight();
    thicknessUnit = s;

    // The path outlives a resize, so without the clear the old cross would stay under the new one.
    cross.clear();
    cross.startNewSubPath (4.0f * s, 4.0f * s);
    cross.lineTo (w - 4.0f * s, h - 4.0f * s);
    cross.startNewSubPath (4.0f * s, h - 4.0f * s);
    cross.lineTo (w - 4.0f * s, 4.0f * s);
}

void QorSettingsPanel::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A pressed button is reported as highlighted as well, so down has to be tested first.
    g.setColour (down          ? lightColour.withAlpha ((juce::uint8) 0xbf)
                 : highlighted ? lightColour
                               : lightColour.withAlpha ((juce::uint8) 0x80));
    g.strokePath (cross, juce::PathStrokeType (2.0f * thicknessUnit));
}

//==============================================================================
QorSettingsPanel::QorSettingsPanel (juce::Button* settings)
    : speedSwitch (new SwitchMonitorSpeed_LAF()),
      lastSpeed ((float) speedSwitch.getValue()),
      settingsButton (settings)
{
    // The labels belong to the switch object but become children of the panel, next to the switch,
    // so their bounds are in panel coordinates.
    for (auto* child : std::initializer_list<juce::Component*> { &speedSwitch, &speedSwitch.descLabel,
                                                                 &speedSwitch.minLabel, &speedSwitch.maxLabel })
        addAndMakeVisible (child);

    addAndMakeVisible (closeButton);

    // Listening to nested children covers the switch's own parts only; the end labels are its
    // siblings and need listeners of their own.
    speedSwitch.addMouseListener (this, true);
    speedSwitch.minLabel.addMouseListener (this, true);
    speedSwitch.maxLabel.addMouseListener (this, true);
    // Leaving the panel straight from the close button, two pixels from the edge, closes it too.
    closeButton.addMouseListener (this, false);
    // The title lets the mouse through to the panel beneath, so it needs no listener.
    speedSwitch.descLabel.setInterceptsMouseClicks (false, false);

    // The labels are narrow for their words (the end labels 30 s wide): the framework's side
    // insets of 5 pixels would cut the words short at the smallest scale. Centred, the words
    // stay where they were.
    for (juce::Label* label : { (juce::Label*) &speedSwitch.descLabel, (juce::Label*) &speedSwitch.minLabel,
                                (juce::Label*) &speedSwitch.maxLabel })
        label->setBorderSize ({});

    closeButton.onClick = [this]
    { close(); };
}

QorSettingsPanel::~QorSettingsPanel()
{
    // The components listened to are members and outlive this body, so they must drop their
    // pointers to the panel while it is still whole.
    speedSwitch.removeMouseListener (this);
    speedSwitch.minLabel.removeMouseListener (this);
    speedSwitch.maxLabel.removeMouseListener (this);
    closeButton.removeMouseListener (this);
}

void QorSettingsPanel::resized()
{
    const float s = getGuiScale().scale;
    const float w = (float) getWidth();
    corner = 10.0f * s;
    border = s;

    speedSwitch.setSwitchBounds (40.0f * s, 24.0f * s, w - 80.0f * s, (float) evenPixels (16.0f * s));
    speedSwitch.descLabel.setBounds ((int) (34.0f * s), (int) (4.0f * s), (int) (w - 68.0f * s), (int) (14.0f * s));

    // Sizes round to nearest while positions are cut towards zero: at scale 1.25 the label width
    // 37.5 becomes 38.
    const int f = evenPixels (30.0f * s);
    const int labelHeight = evenPixels (16.0f * s);

    for (auto* label : { &speedSwitch.minLabel, &speedSwitch.maxLabel })
        label->setColour (juce::Label::textColourId, lightColour);

    // The left label ends where the switch begins: at scale 1.25 it starts at 50 - 38 = 12 and
    // ends at 50, the switch's left edge.
    speedSwitch.minLabel.setBounds ((int) (40.0f * s - (float) f), (int) (24.0f * s), f, labelHeight);
    speedSwitch.maxLabel.setBounds ((int) (w - 40.0f * s), (int) (24.0f * s), f, labelHeight);

    const int closeCorner = evenPixels (2.0f * s);
    const int closeSide = evenPixels (16.0f * s);
    closeButton.setBounds (closeCorner, closeCorner, closeSide, closeSide);
}

void QorSettingsPanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    // The second point sets the radius, three eighths of the width: 75 pixels for a panel 200
    // wide.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff313436), area.getCentre(),
                                             juce::Colour (0xff2b2b2a), { area.getWidth() / 8.0f, area.getHeight() / 2.0f },
                                             true));
    g.fillRoundedRectangle (area, corner);

    g.setColour (lightColour.withAlpha ((juce::uint8) 0x1a));
    // A stroke is centred on its path, so half a border of inset keeps the whole rim inside the
    // bounds.
    g.drawRoundedRectangle (area.reduced (border / 2.0f), corner, border);
}

void QorSettingsPanel::visibilityChanged()
{
    setAlwaysOnTop (isVisible());
}

void QorSettingsPanel::mouseExit (const juce::MouseEvent& e)
{
    // The event may come from a child and carry that child's coordinates, so it is converted
    // before the test against the panel's area.
    const auto p = e.getEventRelativeTo (this).position;

    if (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) getWidth() && p.y < (float) getHeight())
        return;

    close();
}

void QorSettingsPanel::mouseUp (const juce::MouseEvent& e)
{
    // Releases on the switch itself arrive here too and match neither label. The asynchronous
    // notification reaches the switch's listeners after this handler has returned.
    if (e.eventComponent == &speedSwitch.minLabel)
        speedSwitch.setValue (speedSwitch.getMinimum(), juce::sendNotificationAsync);
    else if (e.eventComponent == &speedSwitch.maxLabel)
        speedSwitch.setValue (speedSwitch.getMaximum(), juce::sendNotificationAsync);
}

void QorSettingsPanel::close()
{
    setVisible (false);

    if (settingsButton != nullptr)
        settingsButton->setToggleState (false, juce::dontSendNotification);
}
