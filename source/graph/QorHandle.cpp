/*
 * Keeps a handle and its control in step: pointer events go to the control first, then change the
 * handle's own opacity and label. Typed text goes from the label through the control's text entry
 * and returns to the label as the control words it. The control may still be null here; then just
 * the handle's own part runs.
 */
#include "graph/QorHandle.h"

#include "controls/MySlider.h"
#include "controls/PointerOver.h"
#include "processor/Constants.h"

QorHandle::QorHandle (const std::atomic<float>& zoomFloor)
    : zoom (&zoomFloor)
{
    label.setColour (juce::Label::textColourId, lightColour);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x1a000000));
    label.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x002b2b2a));
    label.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x002b2b2a));
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff504f4e));
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xffff69b4));
    label.setColour (juce::TextEditor::highlightedTextColourId, lightColour);
    label.setJustificationType (juce::Justification::centred);

    // Typed text is drawn light, whatever colour the editor's text had.
    label.onEditorShow = [this]
    {
        if (auto* editor = label.getCurrentTextEditor())
        {
            editor->applyColourToAllText (lightColour);
            editor->setColour (juce::TextEditor::textColourId, lightColour);
        }
    };

    label.setVisible (false);
}

QorHandle::~QorHandle() = default;

void QorHandle::mouseEnter (const juce::MouseEvent& event)
{
    if (control != nullptr)
        control->mouseEnter (event);

    alpha = hoverAlpha;
    label.setVisible (true);
    repaint();
}

void QorHandle::mouseExit (const juce::MouseEvent& event)
{
    if (control != nullptr)
        control->mouseExit (event);

    alpha = idleAlpha;
    label.setVisible (false);
    repaint();
}

void QorHandle::showInUse()
{
    // The opacity is assigned from constants, not computed, so the exact comparison holds; a
    // handle already lit keeps its value. The repaint is left to the calling drag or wheel
    // handler.
    if (alpha == idleAlpha)
        alpha = hoverAlpha;

    label.setVisible (true);
}

void QorHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! label.isVisible())
        label.setVisible (true);

    label.showEditor();

    if (auto* editor = label.getCurrentTextEditor())
        editor->setJustification (juce::Justification::centred);
}

void QorHandle::labelTextChanged (juce::Label* edited)
{
    if (control != nullptr)
        control->labelTextChanged (edited);

    // Replaces the typed text with the control's wording of its value, so the label does not keep
    // text the control changed or refused.
    updateValueLabel();
}

void QorHandle::editorHidden (juce::Label*, juce::TextEditor&)
{
    // With the pointer still here, mouseExit does the hiding later.
    if (isPointerOver (*this))
        return;

    label.setVisible (false);

    if (control != nullptr)
        control->textBox.setVisible (false);

    alpha = idleAlpha;
    repaint();
}

void QorHandle::updateValueLabel()
{
    // A notified change would come back through labelTextChanged.
    if (control != nullptr)
        label.setText (control->getTextFromValue (control->getValue()), juce::dontSendNotification);
}
