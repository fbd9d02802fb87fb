/*
 * Pins the texts, colours, numbers and fonts that the rest of the program shares, by comparing
 * each with a literal written out again here. Nothing is derived from the constants under test, so
 * a changed constant and its expectation can't drift together. The first three tests cover stored
 * identifiers, state keys, option keys and paths; the last three cover colours, texts with numeric
 * limits, and typefaces. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"

#include <cstring>

// The texts below are stored in host projects, presets and the options file: a changed byte
// breaks every saved session.

TEST (Constants, ParameterIdentifiersAreTheirOwnNamesWithDisplayNamesInHostOrder)
{
    // Rows stand in host order and the two-digit prefix is the row index plus one: index 3 is "04.
    // Threshold". Pointers let the loop compare the shared constant itself instead of a copy.
    const std::pair<const juce::String*, const char*> expected[] = {
        { &ParameterIDs::INPUT_ID, "01. Input" },
        { &ParameterIDs::OUTPUT_ID, "02. Output" },
        { &ParameterIDs::FEEDBACK_ID, "03. Feedback compression" },
        { &ParameterIDs::THRESHOLD_ID, "04. Threshold" },
        { &ParameterIDs::RATIO_ID, "05. Ratio" },
        { &ParameterIDs::KNEE_ID, "06. Knee" },
        { &ParameterIDs::ATTACK_ID, "07. Attack" },
        { &ParameterIDs::RELEASE_ID, "08. Release" },
        { &ParameterIDs::AUTO_REL_ID, "09. Auto Release" },
        { &ParameterIDs::HOLD_ID, "10. Lock time" },
        { &ParameterIDs::FOLLOWER_ID, "11. Env/GR follower" },
        { &ParameterIDs::DIODE_ID, "12. Diode" },
        { &ParameterIDs::FILTER_FREQ_ID, "13. SC filter freq." },
        { &ParameterIDs::FILTER_TYPE_ID, "14. SC Filter type" },
        { &ParameterIDs::FILTER_ON_OFF_ID, "15. SC Filter on/off" },
        { &ParameterIDs::CHAN_TYPE_ID, "16. Left/Right <-> MID/SIDE" },
        { &ParameterIDs::CH_BALLANCE_ID, "17. Channel ballance" },
        { &ParameterIDs::CH_LINK_ID, "18. Link channels" },
        { &ParameterIDs::DRYWET_ID, "19. Dry/Wet" },
        { &ParameterIDs::MASTER_ID, "20. Master" },
        { &ParameterIDs::ON_OFF_ID, "21. On/Off" },
    };
    // The same order as the table above, so index i names the same parameter in both. Writing the
    // constant's name as text ties it to its stored value.
    const char* names[] = { "INPUT_ID", "OUTPUT_ID", "FEEDBACK_ID", "THRESHOLD_ID", "RATIO_ID", "KNEE_ID", "ATTACK_ID",
                            "RELEASE_ID", "AUTO_REL_ID", "HOLD_ID", "FOLLOWER_ID", "DIODE_ID", "FILTER_FREQ_ID",
                            "FILTER_TYPE_ID", "FILTER_ON_OFF_ID", "CHAN_TYPE_ID", "CH_BALLANCE_ID", "CH_LINK_ID",
                            "DRYWET_ID", "MASTER_ID", "ON_OFF_ID" };

    // The bound comes from the constants, not from the tables, so both tables need a row for each
    // entry of ParameterIDs::all, at the same index.
    for (size_t i = 0; i < ParameterIDs::all.size(); ++i)
    {
        // Adds the identifier to a failure message, which would otherwise show just the loop's
        // line.
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (*expected[i].first, names[i]);
        EXPECT_STREQ (ParameterIDs::all[i].id, names[i]);
        EXPECT_STREQ (ParameterIDs::all[i].name, expected[i].second);
        EXPECT_EQ (ParameterIDs::displayName (names[i]), expected[i].second);
        // The version hint is part of how Audio Unit hosts order parameters, so it is pinned along
        // with the texts.
        EXPECT_EQ (ParameterIDs::parameterID (names[i]).getVersionHint(), 1);
    }
}

TEST (Constants, StateKeysKeepTheirStoredSpelling)
{
    using namespace StateIDs;
    EXPECT_EQ (stateType.toString(), "PARAMETERS");
    // Each key's text equals its C++ name except the last, where defaultPresetName holds
    // "default". Renaming a constant must therefore leave its text alone.
    const std::pair<juce::String, const char*> keys[] = {
        { INP_SLIDER_ID, "INP_SLIDER_ID" },
        { SIDECHAIN_SET_ID, "SIDECHAIN_SET_ID" },
        { AUDITION_ID, "AUDITION_ID" },
        { AHE_ON_OFF_ID, "AHE_ON_OFF_ID" },
        { AHE_ID, "AHE_ID" },
        { fZoomID, "fZoomID" },
        { inpMonitorForSC, "inpMonitorForSC" },
        { MONITOR_SPEED_ID, "MONITOR_SPEED_ID" },
        { SHOW_GRAPH_ID, "SHOW_GRAPH_ID" },
        { EDITOR_SCALE_ID, "EDITOR_SCALE_ID" },
        { PLUGIN_HEIGHT_ID, "PLUGIN_HEIGHT_ID" },
        { GUI_SETTING_FOR_INSTANCE_ID, "GUI_SETTING_FOR_INSTANCE_ID" },
        { IS_ALL_PRESET_VALUES_ID, "IS_ALL_PRESET_VALUES_ID" },
        { INDEX_OF_CHOOSEN_PRESET_ID, "INDEX_OF_CHOOSEN_PRESET_ID" },
        { IsPresetOutOfChooser, "IsPresetOutOfChooser" },
        { PresetFile, "PresetFile" },
        { defaultPresetName, "default" },
    };
    for (const auto& [key, text] : keys)
        EXPECT_EQ (key, text);
}

TEST (Constants, OptionKeysFoldersAndFiles)
{
    using namespace OptionIDs;
    // Option keys differ from their C++ names: pluginHeight is stored as "plugin_height". The two
    // spellings can change independently, and just the stored one matters to existing files.
    const std::pair<juce::String, const char*> keys[] = {
        { rootTag, "qorWrenPreferencesTag" },
        { pluginHeight, "plugin_height" },
        { graphOpened, "graph_opened" },
        { graphZoom, "graph_zoom" },
        { monitorSpeed, "monitor_speed" },
        { monitorsSource, "monitors_source" },
        { presetDirPath, "preset_dir_path" },
        { defaultPresetFile, "default_preset_file" },
        { presetsExist, "presets_exist" },
        { helpState, "help_state" },
    };
    for (const auto& [key, text] : keys)
        EXPECT_EQ (key, text);

    // Real folders on every platform: the platform separator joins the same components.
    const auto sep = juce::File::getSeparatorString();
    EXPECT_EQ (Paths::separator, sep);
    // Both folder texts end with a separator, so a file name can be appended directly: with "/"
    // the options folder is "Vorlund/qorWren/".
    EXPECT_EQ (Paths::optionsFolder, "Vorlund" + sep + "qorWren" + sep);
    EXPECT_EQ (Paths::presetFolder, "Vorlund" + sep + "Presets" + sep + "qorWren" + sep);
    EXPECT_EQ (Paths::optionsFileName, "qorWren.qro");
    EXPECT_EQ (Paths::defaultPresetFileName, "default.qrp");
}

TEST (Constants, PaletteValuesAndTranslucentAlphas)
{
    // The byte order is alpha, red, green, blue. An alpha of 0x66 is 102 of 255, which is 40
    // percent opaque; 0xff is fully opaque.
    EXPECT_EQ (accentColour.getARGB(), 0xffff6528u);
    EXPECT_EQ (lightColour.getARGB(), 0xffffffd2u);
    EXPECT_EQ (blueTranslucentColour.getARGB(), 0x6642a2c8u);
    EXPECT_EQ (greyColour.getARGB(), 0xff878875u);
    EXPECT_EQ (lightTranslucentColour.getARGB(), 0x66ffffd2u);
    EXPECT_EQ (darkColour.getARGB(), 0xff2b2b2au);
    EXPECT_EQ (blueTranslucentColour.getAlpha(), 0x66);
    EXPECT_EQ (lightTranslucentColour.getAlpha(), 0x66);
}

TEST (Constants, TextsAreUtf8AndNumbersAreSinglePrecision)
{
    // The infinity sign U+221E takes three bytes in UTF-8, and the minus adds one, hence the sizes
    // 4 and 3. Comparing raw bytes keeps the check independent of the source file's encoding.
    EXPECT_EQ (std::strcmp (minusInfinityText.toRawUTF8(), "-\xe2\x88\x9e"), 0);
    EXPECT_EQ (minusInfinityText.getNumBytesAsUTF8(), 4u);
    EXPECT_EQ (infinityText.getNumBytesAsUTF8(), 3u);
    EXPECT_EQ (std::strcmp (infinityText.toRawUTF8(), "\xe2\x88\x9e"), 0);
    EXPECT_EQ (percentText, "%");

    // Exact equality holds because both arguments are floats, so the power is computed in single
    // precision. Read as an amplitude, 10^-4.8 is 10^(-96/20), or -96 dB.
    EXPECT_EQ (levelFloor, std::pow (10.0f, -4.8f));
    EXPECT_NEAR (levelFloor, 1.5848931e-05f, 1.0e-11f);
    // This literal is the float nearest to pi. A double constant would compare unequal, since the
    // two differ from the eighth significant digit on.
    EXPECT_EQ (pi, 3.14159274f);
}

TEST (Constants, FontsComeFromTheEmbeddedFacesWithTheirKerning)
{
    // Taking addresses works because the accessors return references, and it checks the shared
    // font objects themselves.
    const std::pair<const juce::Font*, float> fonts[] = {
        { &futuraMediumFont(), 0.05f },
        { &futuraBoldFont(), 0.05f },
        { &futuraMediumItalicFont(), 0.05f },
        { &helveticaFont(), 0.05f },
        { &courierNewFont(), 0.0f },
        { &consolasItalicFont(), 0.0f },
        { &menloRegularFont(), 0.0f },
        { &menloBoldFont(), 0.0f },
    };

    for (const auto& [font, kerning] : fonts)
    {
        SCOPED_TRACE (font->getTypefaceName().toStdString());
        // Stops here when no typeface was loaded, before the width below is measured with it.
        ASSERT_NE (font->getTypefacePtr(), nullptr);
        EXPECT_FALSE (font->getTypefaceName().isEmpty());
        EXPECT_FLOAT_EQ (font->getExtraKerningFactor(), kerning);
        EXPECT_FLOAT_EQ (font->getHeight(), juce::Font().getHeight());
        EXPECT_GT (font->getStringWidthFloat ("qorWren"), 0.0f);
    }

    // Each constant is a face of its own.
    EXPECT_NE (futuraMediumFont().getTypefaceName() + futuraMediumFont().getTypefaceStyle(),
               futuraBoldFont().getTypefaceName() + futuraBoldFont().getTypefaceStyle());
    // Compares styles alone, so two weights of one family must still be told apart by style.
    EXPECT_NE (menloRegularFont().getTypefaceStyle(), menloBoldFont().getTypefaceStyle());
}
