#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

#include "engine/LevelScale.h"

/*  Shared constants. Their texts are stored in host projects, preset files and the options
    file, so they must never change. All are C++17 inline variables (one definition across
    every translation unit); nothing here reads another constant during static
    initialisation, and the fonts are built on first use.
*/

namespace ParameterIDs
{
    inline const juce::String INPUT_ID { "INPUT_ID" };
    inline const juce::String OUTPUT_ID { "OUTPUT_ID" };
    inline const juce::String FEEDBACK_ID { "FEEDBACK_ID" };
    inline const juce::String THRESHOLD_ID { "THRESHOLD_ID" };
    inline const juce::String RATIO_ID { "RATIO_ID" };
    inline const juce::String KNEE_ID { "KNEE_ID" };
    inline const juce::String ATTACK_ID { "ATTACK_ID" };
    inline const juce::String RELEASE_ID { "RELEASE_ID" };
    inline const juce::String AUTO_REL_ID { "AUTO_REL_ID" };
    inline const juce::String HOLD_ID { "HOLD_ID" };
    inline const juce::String FOLLOWER_ID { "FOLLOWER_ID" };
    inline const juce::String DIODE_ID { "DIODE_ID" };
    inline const juce::String FILTER_FREQ_ID { "FILTER_FREQ_ID" };
    inline const juce::String FILTER_TYPE_ID { "FILTER_TYPE_ID" };
    inline const juce::String FILTER_ON_OFF_ID { "FILTER_ON_OFF_ID" };
    inline const juce::String CHAN_TYPE_ID { "CHAN_TYPE_ID" };
    inline const juce::String CH_BALLANCE_ID { "CH_BALLANCE_ID" };
    inline const juce::String CH_LINK_ID { "CH_LINK_ID" };
    inline const juce::String DRYWET_ID { "DRYWET_ID" };
    inline const juce::String MASTER_ID { "MASTER_ID" };
    inline const juce::String ON_OFF_ID { "ON_OFF_ID" };

    /** Version hint of every parameter identifier. */
    inline constexpr int versionHint = 1;

    /** Identifier text and display name of one parameter; the display name's prefix is its host order. */
    struct Entry
    {
        const char* id;
        const char* name;
    };

    /** The 21 parameters in host order. */
    inline constexpr std::array<Entry, 21> all { {
        { "INPUT_ID", "01. Input" },
        { "OUTPUT_ID", "02. Output" },
        { "FEEDBACK_ID", "03. Feedback compression" },
        { "THRESHOLD_ID", "04. Threshold" },
        { "RATIO_ID", "05. Ratio" },
        { "KNEE_ID", "06. Knee" },
        { "ATTACK_ID", "07. Attack" },
        { "RELEASE_ID", "08. Release" },
        { "AUTO_REL_ID", "09. Auto Release" },
        { "HOLD_ID", "10. Lock time" },
        { "FOLLOWER_ID", "11. Env/GR follower" },
        { "DIODE_ID", "12. Diode" },
        { "FILTER_FREQ_ID", "13. SC filter freq." },
        { "FILTER_TYPE_ID", "14. SC Filter type" },
        { "FILTER_ON_OFF_ID", "15. SC Filter on/off" },
        { "CHAN_TYPE_ID", "16. Left/Right <-> MID/SIDE" },
        { "CH_BALLANCE_ID", "17. Channel ballance" },
        { "CH_LINK_ID", "18. Link channels" },
        { "DRYWET_ID", "19. Dry/Wet" },
        { "MASTER_ID", "20. Master" },
        { "ON_OFF_ID", "21. On/Off" },
    } };

    /** The framework identifier of a parameter: its text and the version hint. */
    inline juce::ParameterID parameterID (const juce::String& id) { return { id, versionHint }; }

    /** The display name of a parameter identifier, or empty text for an unknown one. */
    inline juce::String displayName (const juce::String& id)
    {
        for (const auto& e : all)
            if (id == e.id)
                return e.name;
        return {};
    }

    /** True for the identifier of one of the 21 parameters. */
    inline bool isParameter (const juce::String& id)
    {
        for (const auto& e : all)
            if (id == e.id)
                return true;
        return false;
    }
}

namespace StateIDs
{
    /** Type of state A, state B, the host blob's root and the editor's saved presets. */
    inline const juce::Identifier stateType { "PARAMETERS" };

    inline const juce::String INP_SLIDER_ID { "INP_SLIDER_ID" };
    inline const juce::String SIDECHAIN_SET_ID { "SIDECHAIN_SET_ID" };
    inline const juce::String AUDITION_ID { "AUDITION_ID" };
    inline const juce::String AHE_ON_OFF_ID { "AHE_ON_OFF_ID" };
    inline const juce::String AHE_ID { "AHE_ID" };
    inline const juce::String fZoomID { "fZoomID" };
    inline const juce::String inpMonitorForSC { "inpMonitorForSC" };
    inline const juce::String MONITOR_SPEED_ID { "MONITOR_SPEED_ID" };
    inline const juce::String SHOW_GRAPH_ID { "SHOW_GRAPH_ID" };
    inline const juce::String EDITOR_SCALE_ID { "EDITOR_SCALE_ID" };
    inline const juce::String PLUGIN_HEIGHT_ID { "PLUGIN_HEIGHT_ID" };
    inline const juce::String GUI_SETTING_FOR_INSTANCE_ID { "GUI_SETTING_FOR_INSTANCE_ID" };
    inline const juce::String IS_ALL_PRESET_VALUES_ID { "IS_ALL_PRESET_VALUES_ID" };
    inline const juce::String INDEX_OF_CHOOSEN_PRESET_ID { "INDEX_OF_CHOOSEN_PRESET_ID" };
    inline const juce::String IsPresetOutOfChooser { "IsPresetOutOfChooser" };
    inline const juce::String PresetFile { "PresetFile" };

    /** The value `PresetFile` starts with. */
    inline const juce::String defaultPresetName { "default" };

    /** Child type and property names of the parameter values in a state tree. */
    inline const juce::Identifier paramType { "PARAM" };
    inline const juce::Identifier idProperty { "id" };
    inline const juce::Identifier valueProperty { "value" };
}

/** Attribute names of the per-user options file and its root element. */
namespace OptionIDs
{
    inline const juce::String rootTag { "qorWrenPreferencesTag" };
    inline const juce::String pluginHeight { "plugin_height" };
    inline const juce::String graphOpened { "graph_opened" };
    inline const juce::String graphZoom { "graph_zoom" };
    inline const juce::String monitorSpeed { "monitor_speed" };
    inline const juce::String monitorsSource { "monitors_source" };
    inline const juce::String presetDirPath { "preset_dir_path" };
    inline const juce::String defaultPresetFile { "default_preset_file" };
    inline const juce::String presetsExist { "presets_exist" };
    inline const juce::String helpState { "help_state" };
}

/** Folders and files relative to the user application-data folder. The folder texts end with
    the separator. Windows joins with "\"; elsewhere the platform separator is used, so that the
    same components land in real folders instead of one file named with backslashes. */
namespace Paths
{
#if JUCE_WINDOWS
    inline const juce::String separator { "\\" };
#else
    inline const juce::String separator { "/" };
#endif

    inline const juce::String optionsFolder { "Vorlund" + separator + "qorWren" + separator };
    inline const juce::String presetFolder { "Vorlund" + separator + "Presets" + separator + "qorWren" + separator };
    inline const juce::String optionsFileName { "qorWren.qro" };
    inline const juce::String defaultPresetFileName { "default.qrp" };
}

// Palette
inline const juce::Colour accentColour { 0xffff6528 };
inline const juce::Colour lightColour { 0xffffffd2 };
inline const juce::Colour blueTranslucentColour { juce::Colour (0xff42a2c8).withAlpha (0.4f) };
inline const juce::Colour greyColour { 0xff878875 };
inline const juce::Colour lightTranslucentColour { juce::Colour (0xffffffd2).withAlpha (0.4f) };
inline const juce::Colour darkColour { 0xff2b2b2a };
/** Colour of the transfer curve (with alpha 0x66 while the plug-in is off) and of the show-graph hover. */
inline const juce::Colour curveYellowColour { 0xffffe700 };

// Fonts, made from the font data compiled into the plug-in on first use (message thread).
const juce::Font& futuraMediumFont();
const juce::Font& futuraBoldFont();
const juce::Font& futuraMediumItalicFont();
const juce::Font& helveticaFont();
const juce::Font& courierNewFont();
const juce::Font& consolasItalicFont();
const juce::Font& menloRegularFont();
const juce::Font& menloBoldFont();

// Texts
inline const juce::String minusInfinityText { juce::CharPointer_UTF8 ("-\xe2\x88\x9e") };
inline const juce::String infinityText { juce::CharPointer_UTF8 ("\xe2\x88\x9e") };
inline const juce::String percentText { "%" };

// Numbers (levelFloor comes from the engine's level scale)
inline const float pi = 4.0f * std::atan (1.0f);
