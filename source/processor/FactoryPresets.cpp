/*
 * Turns a table of literal preset rows into XML texts and, on a first run, into files on disk. A
 * row supplies top-level attributes and parameter values; renderFactoryPreset joins these with the
 * shared id order, and factoryTexts keeps the results for the life of the process. The getters
 * take an index into that table and answer an index out of range with empty text.
 * writeFactoryPresets goes through the same getters to write one file per preset, then resets the
 * options file. bootstrapFactoryPresets runs that step under a process-wide lock, and only when
 * neither the options file nor the default folder shows an earlier run.
 */
#include "FactoryPresets.h"

#include "Constants.h"
#include "OptionsFile.h"

#include <array>
#include <mutex>

namespace
{
    /** How a factory text orders its "PARAM" children. */
    enum class Layout
    {
        standard, // the 19 children in the common order
        onOffBeforeDryWet, // ON_OFF_ID swapped in front of DRYWET_ID
        onOffBeforeDryWetPlusFeedbackAndMaster // as above, then FEEDBACK_ID "1.0" and a MASTER_ID without value
    };

    /** Top-level attribute values of a factory text; `zoom` is null for the MixBus texts, which
        carry MONITOR_SPEED_ID instead of the older display attributes. */
    struct Attributes
    {
        // Written as INP_SLIDER_ID. Like the other fields here it is ready-made attribute text,
        // copied into the XML without conversion.
        const char* inputSlider;
        const char* lookAheadOn;
        const char* lookAheadTime;
        // Doubles as the switch between the two attribute sets: a null here drops "zoomID",
        // "catchThresh" and "zoomOffset" and adds MONITOR_SPEED_ID.
        const char* zoom;
        // Written as fZoomID in both attribute sets, so it must be filled in even where `zoom` is
        // null.
        const char* graphZoom;
        const char* monitorForKey;
    };

    /** The common child order; the values of a preset row follow it. */
    constexpr std::array<const char*, 19> parameterOrder {
        "INPUT_ID", "OUTPUT_ID", "THRESHOLD_ID", "RATIO_ID", "KNEE_ID", "ATTACK_ID", "RELEASE_ID",
        "AUTO_REL_ID", "HOLD_ID", "FOLLOWER_ID", "DIODE_ID", "FILTER_FREQ_ID", "FILTER_TYPE_ID",
        "FILTER_ON_OFF_ID", "CHAN_TYPE_ID", "CH_BALLANCE_ID", "CH_LINK_ID", "DRYWET_ID", "ON_OFF_ID"
    };

    // Positions of the last two ids in parameterOrder. Rendering writes the entries below
    // dryWetIndex in a loop and these two separately, so that a layout can swap them; a change to
    // parameterOrder has to keep them last or adapt both constants.
    constexpr size_t dryWetIndex = 17;
    constexpr size_t onOffIndex = 18;

    // One table row. Its position in factoryPresets is the public preset index, so inserting or
    // moving a row renumbers those after it, and the row count must agree with numFactoryPresets.
    struct FactoryPreset
    {
        // Also the name of the sub-folder the preset is written to; it should be spelled as in
        // `categories`, which is a separate list.
        const char* category;
        // Also the file name before the extension, so it has to be unique within its category: a
        // second row with the same pair would overwrite the first one's file.
        const char* name;
        Layout layout;
        Attributes attributes;
        // Matched to parameterOrder purely by position, whatever the layout: in "BassAttack" entry
        // 3, "5.3190436", belongs to RATIO_ID. A row with too few texts still compiles and leaves
        // null pointers at its end.
        std::array<const char*, 19> values;
    };

    // Values are kept as the texts the files hold, so they read back as the same 32-bit values.
    const std::array<FactoryPreset, numFactoryPresets> factoryPresets { {
        { "Bass", "BassAttack", Layout::standard, { "0", "0", "0.0", "4", "-60.0", "1" }, { "0.0", "2.42", "-41.66", "5.3190436", "0.0", "6.492", "829.73", "1", "26.67", "0", "-0.91", "50.600002", "0", "1", "0", "0.0", "1", "100.0", "1" } },
        { "Bass", "GroovyBass", Layout::standard, { "0", "0", "0.0", "4", "-60.0", "1" }, { "0.0", "0.0", "-35.29", "4.162136", "0.48600003", "0.59300005", "180.47", "0", "16.67", "0", "-0.52", "28.900002", "0", "1", "0", "0.0", "1", "73.3", "1" } },
        { "Bass", "StretchMeMaaan", Layout::standard, { "0", "0", "38.9", "2", "-40.1", "1" }, { "0.0", "2.5", "-11.709999", "7.041402", "0.294", "1.9580001", "170.81999", "0", "0.0", "0", "-1.0", "74.7", "0", "1", "0", "0.0", "0", "100.0", "1" } },
        { "Drums", "Grooveeee", Layout::onOffBeforeDryWet, { "0", "0", "0.0", "4", "-60.0", "0" }, { "0.7600002", "5.75", "-28.210001", "3.293606", "1.758", "0.99500006", "789.01", "1", "0.0", "1", "-0.40000004", "46.0", "0", "1", "1", "-28.599998", "1", "64.5", "1" } },
        { "Drums", "GrooveeeeSSL", Layout::onOffBeforeDryWetPlusFeedbackAndMaster, { "0", "0", "0.0", "1", "-58.0", "0" }, { "0.7600002", "5.75", "-28.210001", "3.293606", "1.92", "0.99500006", "779.01", "1", "0.0", "1", "-0.40000004", "46.0", "0", "1", "1", "-28.599998", "1", "75.0", "1" } },
        { "Drums", "KickTheBase", Layout::standard, { "0", "0", "0.0", "4", "-60.0", "0" }, { "0.0", "9.989998", "-48.0", "4.6905437", "1.92", "10.0", "100.0", "0", "0.0", "1", "-0.4", "87.8", "2", "1", "0", "0.0", "0", "100.0", "1" } },
        { "Drums", "LetsMakeMess", Layout::standard, { "1", "0", "0.0", "4", "-60.0", "0" }, { "0.76", "9.54", "-48.0", "8.76645", "1.92", "1.372", "5.93", "1", "0.0", "1", "-0.4", "389.9", "1", "1", "0", "0.0", "0", "100.0", "1" } },
        { "Drums", "WhatTheKick", Layout::standard, { "0", "0", "0.0", "4", "-60.0", "0" }, { "0.0", "0.0", "-20.5", "1.92", "1.069", "1.1", "9.54", "0", "0.0", "1", "-0.67", "15.0", "0", "0", "0", "0.0", "1", "34.2", "1" } },
        { "Guitar", "AcousticCelebrities", Layout::standard, { "1", "0", "0.0", "3", "-47.0", "0" }, { "8.630001", "5.449999", "-15.91", "3.4819748", "0.82100004", "6.583", "558.58997", "0", "0.0", "0", "-0.69", "101.4", "0", "1", "0", "0.0", "0", "100.0", "1" } },
        { "Guitar", "BoostMeeeeee", Layout::standard, { "0", "0", "0.0", "3", "-60.0", "0" }, { "0.0", "7.87", "-37.5", "7.308858", "0.114", "0.03", "0.04", "0", "0.0", "1", "-0.85", "15.0", "0", "0", "0", "0.0", "0", "50.0", "1" } },
        { "Guitar", "EvenStrum", Layout::standard, { "0", "0", "0.0", "3", "-45.7", "0" }, { "0.0", "2.2699986", "-17.91", "2.5247688", "0.59000003", "0.12200001", "306.24", "0", "0.0", "1", "-0.64", "15.0", "0", "0", "0", "0.0", "0", "72.0", "1" } },
        { "Guitar", "LongAsARiver", Layout::standard, { "0", "0", "0.0", "3", "-60.0", "0" }, { "0.0", "7.2699986", "-23.310001", "7.3388667", "0.66", "0.0", "180.3", "0", "30.0", "0", "-0.54", "150.5", "0", "1", "0", "0.0", "0", "100.0", "1" } },
        { "Guitar", "PickMeUp", Layout::standard, { "0", "0", "0.0", "3", "-60.0", "0" }, { "0.0", "7.42", "-37.04", "4.2144203", "0.223", "4.483", "100.0", "0", "43.34", "1", "-0.4", "48.5", "0", "1", "0", "0.0", "0", "89.1", "1" } },
        { "Keyboard", "HouseThePiano", Layout::standard, { "0", "0", "0.0", "4", "-60.0", "0" }, { "0.0", "6.51", "-31.74", "2.7818594", "1.798", "1.49", "84.29", "0", "0.0", "0", "-0.58", "15.0", "0", "0", "0", "0.0", "0", "82.9", "1" } },
        { "Keyboard", "PowerChord", Layout::standard, { "0", "0", "0.0", "4", "-58.2", "0" }, { "0.0", "5.91", "-25.84", "5.7643194", "0.21900001", "0.703", "199.51", "0", "0.0", "1", "-0.4", "15.0", "0", "0", "0", "0.0", "0", "88.2", "1" } },
        { "Keyboard", "RollingRollingRhodes", Layout::standard, { "1", "0", "0.0", "4", "-58.0", "0" }, { "8.93", "4.39", "-33.34", "2.269689", "0.509", "20.094", "100.0", "0", "0.0", "1", "-0.4", "15.0", "0", "0", "0", "0.0", "1", "70.4", "1" } },
        { "MixBus", "CurbTheMids", Layout::standard, { "1", "1", "14.7", nullptr, "-32.8", "0" }, { "0.0", "2.5", "-12.7", "7.4256287", "1.02", "0.0", "181.0", "0", "0.0", "1", "-0.54", "200.0", "1", "1", "0", "0.0", "0", "100.0", "1" } },
        { "MixBus", "KillTheBox", Layout::standard, { "0", "0", "0.0", nullptr, "-52.6", "0" }, { "0.0", "0.0", "-21.0", "2.7855802", "0.11000001", "15.700001", "190.4", "0", "0.2", "1", "-0.70000005", "250.0", "1", "1", "0", "0.0", "0", "90.0", "1" } },
        { "MixBus", "LetsGlueBaby", Layout::standard, { "1", "0", "0.0", nullptr, "-36.2", "0" }, { "2.0999985", "2.0", "-14.299999", "1.8702022", "0.85", "0.38500002", "80.2", "0", "0.19999999", "1", "-0.39999998", "99.0", "0", "1", "1", "-6.0", "1", "100.0", "1" } },
        { "MixBus", "PetTheMeows", Layout::standard, { "0", "0", "4.1", nullptr, "-56.9", "0" }, { "0.0", "2.0", "-23.0", "1.0228962", "1.9200001", "1.01", "522.0", "0", "0.0", "0", "-0.98", "1000.0", "0", "1", "0", "0.0", "0", "84.0", "1" } },
        { "MixBus", "PumpingDay", Layout::standard, { "0", "1", "50.7", nullptr, "-49.0", "0" }, { "0.0", "0.0", "-17.900002", "9.9", "1.8", "0.25", "700.0", "0", "0.0", "1", "-0.39999998", "93.4", "2", "1", "1", "-90.0", "1", "62.0", "1" } },
        { "MixBus", "RestrainTheLows", Layout::standard, { "1", "1", "9.5", nullptr, "-51.3", "0" }, { "3.3999996", "2.5", "-22.1", "7.6945834", "0.59000003", "41.7", "111.399994", "0", "0.0", "1", "-0.46000004", "185.0", "2", "1", "1", "-46.2", "1", "100.0", "1" } },
        { "MixBus", "SmoothTheWorld", Layout::standard, { "0", "0", "4.1", nullptr, "-49.8", "0" }, { "0.0", "0.0", "-17.0", "2.255535", "1.2", "0.707", "2500.0", "1", "0.0", "1", "-0.4", "15.0", "0", "1", "1", "-24.0", "1", "50.0", "1" } },
        { "Vocal", "CaloricSosuage", Layout::standard, { "0", "0", "0.0", "4", "-60.0", "0" }, { "0.0", "2.88", "-40.31", "7.0064416", "1.255", "34.907", "15.55", "0", "0.0", "1", "-0.5", "59.7", "0", "1", "0", "0.0", "0", "60.4", "1" } },
        { "Vocal", "GodSays", Layout::standard, { "0", "0", "0.0", "3", "-57.9", "0" }, { "0.0", "0.0", "-22.48", "8.0", "0.419", "0.022", "1.03", "0", "0.0", "1", "-0.4", "58.5", "0", "1", "0", "0.0", "0", "78.8", "1" } },
        { "Vocal", "LeveLeveLove", Layout::standard, { "0", "0", "0.0", "3", "-48.5", "0" }, { "0.0", "2.88", "-17.68", "3.9608872", "0.63", "1.651", "38.8", "0", "0.0", "1", "-0.4", "108.5", "0", "1", "0", "0.0", "0", "100.0", "1" } },
    } };

    // Kept by hand beside the table, in the order in which the rows first use each category. A new
    // category in the table does not appear here by itself.
    const std::array<const char*, 6> categories { "Bass", "Drums", "Guitar", "Keyboard", "MixBus", "Vocal" };

    // Appends a child that has an id but no value. The root owns the returned element, so callers
    // may add attributes to it but must not delete it.
    juce::XmlElement* addParam (juce::XmlElement& root, const char* id)
    {
        auto* child = root.createNewChildElement (StateIDs::paramType);
        child->setAttribute (StateIDs::idProperty, id);
        return child;
    }

    void addParam (juce::XmlElement& root, const char* id, const char* value)
    {
        addParam (root, id)->setAttribute (StateIDs::valueProperty, value);
    }

    // Both renderers end here, which gives the factory texts and the built-in default the same XML
    // header and line format.
    juce::String render (const juce::XmlElement& root)
    {
        return root.toString (juce::XmlElement::TextFormat());
    }

    juce::String renderFactoryPreset (const FactoryPreset& p)
    {
        // The tag decides where the text can be loaded: loadDefaultPreset takes any root name,
        // while setStateInformation compares it with StateIDs::stateType and refuses this one.
        juce::XmlElement root ("SavedParams");
        const auto& a = p.attributes;

        // Attributes appear in the text in the order they are set, so moving these calls changes
        // the rendered text even though the values stay the same.
        root.setAttribute (StateIDs::INP_SLIDER_ID, a.inputSlider);
        root.setAttribute (StateIDs::AHE_ON_OFF_ID, a.lookAheadOn);
        root.setAttribute (StateIDs::AHE_ID, a.lookAheadTime);
        root.setAttribute (StateIDs::SIDECHAIN_SET_ID, "0");
        root.setAttribute (StateIDs::AUDITION_ID, "0");

        if (a.zoom != nullptr)
        {
            // The older texts also carry display attributes that nothing reads any more.
            root.setAttribute ("zoomID", a.zoom);
            root.setAttribute (StateIDs::fZoomID, a.graphZoom);
            root.setAttribute ("catchThresh", "1");
            root.setAttribute (StateIDs::inpMonitorForSC, a.monitorForKey);
            root.setAttribute ("zoomOffset", "0.0");
        }
        else
        {
            // Set in each branch rather than once before the test, because in the other set
            // "zoomID" comes ahead of it.
            root.setAttribute (StateIDs::fZoomID, a.graphZoom);
            root.setAttribute (StateIDs::inpMonitorForSC, a.monitorForKey);
            root.setAttribute (StateIDs::MONITOR_SPEED_ID, "35.3");
        }

        // Writes entries 0 to 16, INPUT_ID to CH_LINK_ID, which have the same order in each
        // layout.
        for (size_t i = 0; i < dryWetIndex; ++i)
            addParam (root, parameterOrder[i], p.values[i]);

        if (p.layout == Layout::standard)
        {
            addParam (root, parameterOrder[dryWetIndex], p.values[dryWetIndex]);
            addParam (root, parameterOrder[onOffIndex], p.values[onOffIndex]);
        }
        else
        {
            // Only the order of writing changes; the values keep their usual places in the row.
            // "Grooveeee" has "64.5" at 17 and "1" at 18, and gives ON_OFF_ID "1" followed by
            // DRYWET_ID "64.5".
            addParam (root, parameterOrder[onOffIndex], p.values[onOffIndex]);
            addParam (root, parameterOrder[dryWetIndex], p.values[dryWetIndex]);
        }

        // This layout has already taken the swapped branch above, so its text ends with 21
        // children: the 19 common ones and these two.
        if (p.layout == Layout::onOffBeforeDryWetPlusFeedbackAndMaster)
        {
            addParam (root, "FEEDBACK_ID", "1.0");
            addParam (root, "MASTER_ID"); // no value: loading reads it as 0 dB
        }

        return render (root);
    }

    // Builds the default separately from the table: its children follow another order and it
    // always carries FEEDBACK_ID and MASTER_ID with values. Here each id stands next to its value,
    // so lines can be moved without mismatching them.
    juce::String renderBuiltInDefault()
    {
        juce::XmlElement root ("SavedParams");
        root.setAttribute (StateIDs::INP_SLIDER_ID, "0");
        root.setAttribute (StateIDs::AHE_ON_OFF_ID, "0");
        root.setAttribute (StateIDs::AHE_ID, "0.0");
        root.setAttribute (StateIDs::SIDECHAIN_SET_ID, "0");
        root.setAttribute (StateIDs::AUDITION_ID, "0");
        root.setAttribute (StateIDs::fZoomID, "-24.0");
        root.setAttribute (StateIDs::inpMonitorForSC, "0");
        root.setAttribute (StateIDs::MONITOR_SPEED_ID, "35.3");

        // The parameter defaults, except the diode amount (-0.45).
        const std::pair<const char*, const char*> params[] {
            { "ATTACK_ID", "10.0" },
            { "AUTO_REL_ID", "0" },
            { "CHAN_TYPE_ID", "0" },
            { "CH_BALLANCE_ID", "0.0" },
            { "CH_LINK_ID", "0" },
            { "DIODE_ID", "-0.45" },
            { "DRYWET_ID", "100.0" },
            { "FILTER_FREQ_ID", "15.0" },
            { "FILTER_ON_OFF_ID", "0" },
            { "FILTER_TYPE_ID", "0" },
            { "FOLLOWER_ID", "1" },
            { "HOLD_ID", "0.0" },
            { "INPUT_ID", "0.0" },
            { "KNEE_ID", "0.0" },
            { "ON_OFF_ID", "1" },
            { "OUTPUT_ID", "0.0" },
            { "RATIO_ID", "4.214420318603516" },
            { "RELEASE_ID", "100.0" },
            { "THRESHOLD_ID", "-6.0" },
            { "FEEDBACK_ID", "0" },
            { "MASTER_ID", "0.0" },
        };

        for (const auto& [id, value] : params)
            addParam (root, id, value);

        return render (root);
    }

    /** The 26 factory texts, rendered once (thread-safe static initialisation). */
    const std::array<juce::String, numFactoryPresets>& factoryTexts()
    {
        // Rendering waits for the first request instead of running when the plug-in is loaded.
        // Threads arriving during that first call wait until the whole array is filled; afterwards
        // it is only read.
        static const auto texts = []
        {
            std::array<juce::String, numFactoryPresets> t;
            for (size_t i = 0; i < t.size(); ++i)
                t[i] = renderFactoryPreset (factoryPresets[i]);
            return t;
        }();
        return texts;
    }

    // Must be tested before an index is cast to size_t, as a negative one would turn into a huge
    // position. 0 and 25 pass, -1 and 26 do not.
    bool isValidIndex (int index) { return index >= 0 && index < numFactoryPresets; }
}

juce::StringArray getFactoryPresetCategories()
{
    juce::StringArray result;
    for (auto* c : categories)
        result.add (c);
    return result;
}

juce::String getFactoryPresetCategory (int index)
{
    return isValidIndex (index) ? juce::String (factoryPresets[(size_t) index].category) : juce::String();
}

juce::String getFactoryPresetName (int index)
{
    return isValidIndex (index) ? juce::String (factoryPresets[(size_t) index].name) : juce::String();
}

juce::String getFactoryPresetText (int index)
{
    // An index out of range is answered without touching factoryTexts, so it does not set off the
    // rendering.
    return isValidIndex (index) ? factoryTexts()[(size_t) index] : juce::String();
}

juce::String getBuiltInDefaultPresetText()
{
    // Has its own static, so asking for the default does not render the 26 factory texts.
    static const juce::String text = renderBuiltInDefault();
    return text;
}

// Writes the preset files first and the options file last, so the presets are marked as written
// only after the loop over them has finished.
void writeFactoryPresets (const juce::String& folder)
{
    // Paths are formed by appending to the folder: a relative or empty one would land in the
    // working directory. Nothing is deleted: the user's own presets in this folder stay.
    if (! juce::File::isAbsolutePath (folder))
        return;

    const juce::File root (folder);

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        // Index 0 gives "Bass", then "BassAttack.qrp", below the given folder.
        const auto file = root.getChildFile (getFactoryPresetCategory (i))
                              .getChildFile (getFactoryPresetName (i) + presetFileExtension);
        // Creates the category folder if needed. It reports no result, so the loop carries on with
        // the next preset after a failure.
        writeXmlTextToFile (getFactoryPresetText (i), file.getFullPathName());
    }

    // writeOptionsFile takes pointers and leaves an option alone when its pointer is null; passing
    // all nine therefore resets each of them. The values repeat the fallbacks readOptionsFile
    // uses, except presetsExist, whose fallback is false, and have to be changed together with
    // them.
    const float pluginHeight = 446.0f, graphZoom = -24.0f, monitorSpeed = 40.0f;
    const bool graphOpened = true, monitorsSource = false, presetsExist = true, helpState = true;
    // An empty text replaces a stored default preset file, whereas a null pointer would keep the
    // old entry.
    const juce::String noDefaultFile;
    writeOptionsFile (&pluginHeight, &graphOpened, &graphZoom, &monitorSpeed, &monitorsSource,
                      &folder, &noDefaultFile, &presetsExist, &helpState);
}

void bootstrapFactoryPresets()
{
    // Hosts construct instances on parallel threads while scanning: the check and the write
    // must not interleave between them.
    static std::mutex bootstrapMutex;
    // Held until the function returns, writing included. A second thread waits here and then reads
    // the mark the first one stored. writeOptionsFile takes its own, different mutex inside this
    // one, so the nesting does not block itself.
    const std::lock_guard<std::mutex> lock (bootstrapMutex);

    // Only this option is asked for; the null pointers skip the others. A missing or unreadable
    // options file gives false, and the folder test below then decides.
    bool presetsExist = false;
    readOptionsFile (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &presetsExist, nullptr);

    if (presetsExist)
        return;

    const auto folder = getDefaultPresetFolderPath();
    // Catches the case where the options file was lost but the presets are still there: nothing in
    // the folder is replaced. The options file is not marked here, so the next construction makes
    // the same two checks again.
    if (juce::File (folder).exists())
        return;

    writeFactoryPresets (folder);
}
