#pragma once

#include <juce_core/juce_core.h>

/*  The factory presets the plug-in carries, the built-in default preset, and the first-run
    writing of both the presets and the per-user options file.

    Preset files are XML with the extension ".qrp": the root element's attributes are
    top-level state properties, its "PARAM" children hold "id" and "value". The factory
    presets lie in one sub-folder per category of the preset folder.
*/

/** The file extension of preset files, with its dot. */
inline constexpr const char* presetFileExtension = ".qrp";

/** The number of factory presets. */
inline constexpr int numFactoryPresets = 26;

/** The six factory categories in writing order ("Bass" first, "Vocal" last). */
juce::StringArray getFactoryPresetCategories();

/** The category of factory preset `index` (0 to numFactoryPresets - 1, writing order);
    empty text for any other index. */
juce::String getFactoryPresetCategory (int index);

/** The name of factory preset `index` without the extension ("BassAttack"); empty text for
    an index out of range. */
juce::String getFactoryPresetName (int index);

/** The stored text of factory preset `index`: a complete XML document beginning with the
    standard header; empty text for an index out of range. Any thread. */
juce::String getFactoryPresetText (int index);

/** The preset loaded wherever a preset is needed and no readable file is there: a complete XML
    document beginning with the standard header. Any thread. */
juce::String getBuiltInDefaultPresetText();

/** Writes the 26 factory presets into `folder` (category folders are created as needed), then
    resets the options file: window settings and help state to their defaults, "preset_dir_path"
    to `folder`, no default preset file, and the presets marked as written.

    Only the 26 factory files are written or replaced; every other file in the folder stays,
    so presets a user saved there survive. A folder path that is empty or not absolute is
    refused: nothing is written. A file that cannot be written is skipped.
    Message thread or the thread constructing the processor. */
void writeFactoryPresets (const juce::String& folder);

/** The first-run step of the processor's constructor: when the options file does not mark the
    factory presets as written and the default preset folder does not exist, writes them there
    (writeFactoryPresets). Serialised across the process, so instances constructed at the same
    time on different threads write them once. Thread constructing the processor. */
void bootstrapFactoryPresets();
