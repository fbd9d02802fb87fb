#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/*  Moving settings between state trees of type "PARAMETERS": state A (the parameter tree's
    state), state B of the A/B comparison, the preset snapshots and trees read from preset files
    or host blobs.

    A state tree holds the state properties and one "PARAM" child per parameter with "id" and
    "value". Trees made from XML hold every value as text; the copies store typed values.

    Each copy returns at once when either tree is invalid, writes without undo, and notifies the
    destination's listeners (all but `listenerToExclude`) only when a stored value or its type
    changes. A property the source lacks is read as its default, so the destination always
    receives a value. Numbers that are not finite ("nan", "inf"), and text that is not a number,
    read as 0; the window settings read as their defaults instead.

    They run on the caller's thread: the message thread, or the host's thread during a restore.
    Copying into state A sets the parameters, so the processor's listeners run on that thread.
*/

/** Copies the window settings: inpMonitorForSC, EDITOR_SCALE_ID, SHOW_GRAPH_ID,
    MONITOR_SPEED_ID, fZoomID and PLUGIN_HEIGHT_ID, the numbers narrowed to single precision and
    stored as doubles (35.3 becomes 35.29999923706055). A height outside 223..892, a zoom floor
    outside -90..-6 or a meter speed outside 0..100 gives 446, -24 or 40, so no tree can make
    the editor unopenable. GUI_SETTING_FOR_INSTANCE_ID is copied only when the source has it. */
void copyGuiState (juce::ValueTree& destination, const juce::ValueTree& source,
                   juce::ValueTree::Listener* listenerToExclude);

/** Copies the preset bookkeeping: IS_ALL_PRESET_VALUES_ID, INDEX_OF_CHOOSEN_PRESET_ID (a number
    stored as a double), IsPresetOutOfChooser and PresetFile. */
void copyPresetState (juce::ValueTree& destination, const juce::ValueTree& source,
                      juce::ValueTree::Listener* listenerToExclude);

/** Copies the five audio-relevant properties (INP_SLIDER_ID, AHE_ON_OFF_ID, AHE_ID,
    SIDECHAIN_SET_ID, AUDITION_ID; every listener hears these) and the value of each "PARAM"
    child of the source, in the source's order. A value is clamped to its parameter's range
    and snapped as the parameter stores it; it is not written when it rounds to the same
    thousandth as the destination's. Parameters the source lacks keep the destination's values.
    A child with an id the destination lacks is appended (with only its "id" when the id names
    no parameter). */
void copyParameterState (juce::ValueTree& destination, const juce::ValueTree& source,
                         juce::ValueTree::Listener* listenerToExclude);

/** True when the four switches INP_SLIDER_ID, AHE_ON_OFF_ID, SIDECHAIN_SET_ID and AUDITION_ID
    are equal, AHE_ID rounds to the same thousandth, and every child of `a` has a value whose
    thousandths (truncated) equal those of `b`'s child with the same id (0 when `b` lacks it).
    Children only `b` has are not looked at. */
bool areParameterStatesEqual (const juce::ValueTree& a, const juce::ValueTree& b);
