#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/PopupLooks.h"

class MySlider;

/** A slider's value box: shows the value while the pointer is over the control and, after a
    double click, takes a typed value. Message thread only. */
class SliderTextBox : public juce::Label
{
public:
    SliderTextBox() = default;

    /** Makes the box's editor: a SliderTextBoxEditor with the box's font and colours. Message thread. */
    juce::TextEditor* createEditorComponent() override;

    /** The owning slider's GUI scale (not owned); scales the editor's right-click menu. */
    const float* scaleSource = nullptr;

    /** Shown while the pointer is over the control, and opened for typing by a double click. */
    bool showOnHover = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderTextBox)
};

/** The value box's text editor, with a right-click menu of the text-editing commands only.
    Message thread only. */
class SliderTextBoxEditor : public juce::TextEditor
{
public:
    /** scaleSource: the GUI scale the menu is drawn with; must outlive the editor. */
    SliderTextBoxEditor (const juce::String& name, const float* scaleSource);
    ~SliderTextBoxEditor() override;

    /** "Cut", "Copy", "Paste", "Delete", a separator and "Select All"; no undo or redo. Message thread. */
    void addPopupMenuItems (juce::PopupMenu&, const juce::MouseEvent*) override;

    /** "Cut" takes the whole text, not only the selection; "Delete" drops the selection unsaved.
        Message thread. */
    void performPopupMenuAction (int menuItemId) override;

private:
    RightClickTextEditorPopup_LAF popupLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderTextBoxEditor)
};

/** A label at one end of a slider's scale; a click sets the slider to the value it stands for.
    Message thread only. */
class SliderValueLabel : public juce::Label
{
public:
    SliderValueLabel() = default;

    /** With clickToSet and an owner: sets the owner to clickValue in one gesture. The event is not
        passed on. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    bool clickToSet = false;
    double clickValue = 0.0;

    /** The slider this label sets (not owned). */
    MySlider* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderValueLabel)
};

/** A slider's title label; for some titles a click switches a companion button.
    Message thread only. */
class SliderDescLabel : public juce::Label
{
public:
    SliderDescLabel() = default;

    /** Keeps presses from the framework label. Message thread. */
    void mouseDown (const juce::MouseEvent&) override;

    /** With togglesOnClick and a target: a release inside the label inverts the target's toggle
        state, running its listeners and onClick. Message thread. */
    void mouseUp (const juce::MouseEvent&) override;

    /** The button a click switches (not owned). */
    juce::Button* toggleTarget = nullptr;
    bool togglesOnClick = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderDescLabel)
};
