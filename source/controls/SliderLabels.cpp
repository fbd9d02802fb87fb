#include "controls/SliderLabels.h"

#include "controls/MySlider.h"

namespace
{
    void copyColourIfSpecified (juce::Label& label, juce::TextEditor& editor, int colourId, int targetColourId)
    {
        if (label.isColourSpecified (colourId) || label.getLookAndFeel().isColourSpecified (colourId))
            editor.setColour (targetColourId, label.findColour (colourId));
    }
}

//==============================================================================
juce::TextEditor* SliderTextBox::createEditorComponent()
{
    auto* textEditor = new SliderTextBoxEditor (getName(), scaleSource);
    textEditor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*textEditor);

    copyColourIfSpecified (*this, *textEditor, textWhenEditingColourId, juce::TextEditor::textColourId);
    copyColourIfSpecified (*this, *textEditor, backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId);
    copyColourIfSpecified (*this, *textEditor, outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId);

    return textEditor;
}

//==============================================================================
SliderTextBoxEditor::SliderTextBoxEditor (const juce::String& name, const float* scaleSource)
    : juce::TextEditor (name),
      popupLook (scaleSource)
{
    setLookAndFeel (&popupLook);
}

SliderTextBoxEditor::~SliderTextBoxEditor()
{
    setLookAndFeel (nullptr);
}

void SliderTextBoxEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    const bool writable = ! isReadOnly();

    menu.addItem (juce::StandardApplicationCommandIDs::cut, TRANS ("Cut"), writable && ! isEmpty());
    menu.addItem (juce::StandardApplicationCommandIDs::copy, TRANS ("Copy"), ! getHighlightedRegion().isEmpty());
    menu.addItem (juce::StandardApplicationCommandIDs::paste, TRANS ("Paste"), writable);
    menu.addItem (juce::StandardApplicationCommandIDs::del, TRANS ("Delete"), writable);
    menu.addSeparator();
    menu.addItem (juce::StandardApplicationCommandIDs::selectAll, TRANS ("Select All"));
}

void SliderTextBoxEditor::performPopupMenuAction (int menuItemId)
{
    switch (menuItemId)
    {
        case juce::StandardApplicationCommandIDs::cut:
            selectAll();
            cutToClipboard();
            break;
        case juce::StandardApplicationCommandIDs::copy: copyToClipboard(); break;
        case juce::StandardApplicationCommandIDs::paste: pasteFromClipboard(); break;
        case juce::StandardApplicationCommandIDs::del: cut(); break;
        case juce::StandardApplicationCommandIDs::selectAll: selectAll(); break;
        default: break;
    }
}

//==============================================================================
void SliderValueLabel::mouseDown (const juce::MouseEvent&)
{
    if (owner == nullptr || ! clickToSet)
        return;

    owner->onGestureBegin();
    owner->setValue (clickValue, juce::sendNotificationSync);
    owner->onGestureEnd();
}

//==============================================================================
void SliderDescLabel::mouseDown (const juce::MouseEvent&) {}

void SliderDescLabel::mouseUp (const juce::MouseEvent& e)
{
    if (! togglesOnClick || toggleTarget == nullptr)
        return;

    const auto p = e.getPosition();
    if (p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight())
        toggleTarget->setToggleState (! toggleTarget->getToggleState(), juce::sendNotificationSync);
}
