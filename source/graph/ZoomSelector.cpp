#include "graph/ZoomSelector.h"

#include "controls/GuiScale.h"
#include "controls/SlideSwitchLooks.h"
#include "controls/ValueExpression.h"
#include "graph/GraphScale.h"

ZoomSelector::ZoomSelector() : zoomSwitch (new SwitchZoom_LAF())
{
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
    addAndMakeVisible (zoomSwitch);
}

ZoomSelector::~ZoomSelector()
{
    label.removeListener (this);
}

void ZoomSelector::setBoundsScaled (const float& x, const float& y, const float& width, const float& height)
{
    const auto& gui = getGuiScale();
    scale = gui.scale;
    setBounds ((int) x, (int) y, (int) width, (int) height);

    const float labelWidth = std::nearbyint (50.0f * scale);
    const float rowHeight = std::nearbyint (16.0f * scale);
    label.setBoundsScaled (0.0f, 0.0f, labelWidth, rowHeight);
    zoomSwitch.setSwitchBounds (labelWidth, 0.0f, 6.0f * std::nearbyint (30.0f * scale) + gui.gap, rowHeight);

    // The label's listeners hold each listener once.
    label.addListener (this);
}

void ZoomSelector::labelTextChanged (juce::Label* edited)
{
    if (edited != &label)
        return;

    auto text = label.getText();

    if (parseValueExpression (text, "dB"))
        zoomSwitch.setValue (GraphScale::clampZoomFloor (-std::abs ((float) text.getDoubleValue())), juce::sendNotificationAsync);

    // A refused text, or one that leaves the floor where it was, would otherwise stay in the
    // label and show a range the graph does not have.
    label.setText (textOfZoomFloor ((float) zoomSwitch.getValue()), juce::dontSendNotification);
}
