#pragma once

#include <juce_core/juce_core.h>

/*  The per-user options file "qorWren.qro" in the options folder under the user
    application-data folder. It holds the settings shared by every instance: the editor's
    window settings a new editor starts from, the help state, the preset folder, the default
    preset file and the mark that the factory presets have been written.

    The file is XML: root element "qorWrenPreferencesTag", one attribute per option, written in
    the framework's default text format (standard header, one empty line, lines wrapped after
    60 characters, CR LF). Message thread or the thread constructing the processor.
*/

/** The full path of a special location, then the separator unless that path already ends with
    it, then `relativePath` unchanged. */
juce::String getSpecialLocationPath (juce::File::SpecialLocationType location, const juce::String& relativePath);

/** The full path of the options file. */
juce::String getOptionsFilePath();

/** The default preset folder (ends with the separator). */
juce::String getDefaultPresetFolderPath();

/** Sets the options whose pointers are not null, in the file's order; a null pointer leaves that
    option as the file has it. New attributes are added after the others, present ones change in
    place. A file that does not parse, or whose root element is another, is replaced by a new
    element holding only this write's options. Missing folders are created; when the file cannot
    be written nothing changes and nothing is reported. Writes in one process are serialised. */
void writeOptionsFile (const float* pluginHeight,
                       const bool* graphOpened,
                       const float* graphZoom,
                       const float* monitorSpeed,
                       const bool* monitorsSource,
                       const juce::String* presetDirPath,
                       const juce::String* defaultPresetFile,
                       const bool* presetsExist,
                       const bool* helpState);

/** Assigns every output that is not null from the file, or its default when the file, its
    element or the attribute is missing. Numbers outside their accepted range, or not finite,
    give the default:
    plugin_height 446 (223 to 892), graph_opened true, graph_zoom -24 (-90 to -6),
    monitor_speed 40 (0 to 100), monitors_source false, preset_dir_path the default preset
    folder, default_preset_file empty, presets_exist false, help_state true.
    Never creates the file. */
void readOptionsFile (float* pluginHeight,
                      bool* graphOpened,
                      float* graphZoom,
                      float* monitorSpeed,
                      bool* monitorsSource,
                      juce::String* presetDirPath,
                      juce::String* defaultPresetFile,
                      bool* presetsExist,
                      bool* helpState);

/** Parses `xmlText` and writes its element, in the default text format, to the file at `path`,
    creating the missing folders. Text that does not parse writes nothing, so no empty file is
    left behind; an existing file is replaced as a whole. A path that is not absolute is refused. */
void writeXmlTextToFile (const juce::String& xmlText, const juce::String& path);
