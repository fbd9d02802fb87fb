/*
 * Checks the built-in presets from stored text to loaded parameter. A hand-written table holds the
 * published values; the first tests parse each text and compare it with the table, the next write
 * the presets to disk and look at files and options, and the rest construct processors or load
 * presets into them. Row order in the table is the preset index used throughout. The file tests
 * take their fixtures from FreshHomeTest and go through the default preset folder and the options
 * file, so what an earlier step left there decides what a later one may write.
 */
#include "PresetTestSupport.h"

#include "processor/Constants.h"
#include "processor/FactoryPresets.h"
#include "processor/OptionsFile.h"
#include "processor/PluginProcessor.h"
#include "processor/StateCopy.h"

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace
{
    /** One factory preset as published: top-level attributes as text (INP_SLIDER_ID,
        AHE_ON_OFF_ID, AHE_ID, zoomID or "-" when absent, fZoomID, inpMonitorForSC) and the 19
        parameter values in the column order below. */
    struct Expected
    {
        // Also the name of the folder the preset is written into, just as the name below is the
        // file name without ".qrp".
        const char* category;
        const char* name;
        // Kept as text because the stored spelling is compared: "0" and "0.0" are different here.
        // Index 3 also picks the attribute layout, where "-" means the shorter one without zoomID.
        std::array<const char*, 6> attributes;
        // Value c belongs to columns[c]. The digits are those of the single-precision value, so
        // the parsed text can be compared with exact equality.
        std::array<float, 19> values;
    };

    // The parameters that every preset stores with a value. FEEDBACK_ID and MASTER_ID are absent,
    // which leaves 19 of the 21; the tests treat those two separately.
    const std::array<const char*, 19> columns {
        "INPUT_ID", "OUTPUT_ID", "THRESHOLD_ID", "RATIO_ID", "KNEE_ID", "ATTACK_ID", "RELEASE_ID", "AUTO_REL_ID",
        "HOLD_ID", "FOLLOWER_ID", "DIODE_ID", "FILTER_FREQ_ID", "FILTER_TYPE_ID", "FILTER_ON_OFF_ID",
        "CHAN_TYPE_ID", "CH_BALLANCE_ID", "CH_LINK_ID", "DRYWET_ID", "ON_OFF_ID"
    };

    // Row i must describe factory preset i, grouped by category in writing order: 3 + 5 + 5 + 3 +
    // 7 + 3 makes 26. As an example, row 0 is Bass/BassAttack with a threshold of -41.66 and an
    // attack of 6.492. A new preset needs its row at the matching position, or every later row is
    // compared with the wrong text.
    const std::array<Expected, 26> expected { {
        { "Bass", "BassAttack", { "0", "0", "0.0", "4", "-60.0", "1" }, { 0.0f, 2.42f, -41.66f, 5.3190436f, 0.0f, 6.492f, 829.73f, 1, 26.67f, 0, -0.91f, 50.600002f, 0, 1, 0, 0.0f, 1, 100.0f, 1 } },
        { "Bass", "GroovyBass", { "0", "0", "0.0", "4", "-60.0", "1" }, { 0.0f, 0.0f, -35.29f, 4.162136f, 0.48600003f, 0.59300005f, 180.47f, 0, 16.67f, 0, -0.52f, 28.900002f, 0, 1, 0, 0.0f, 1, 73.3f, 1 } },
        { "Bass", "StretchMeMaaan", { "0", "0", "38.9", "2", "-40.1", "1" }, { 0.0f, 2.5f, -11.709999f, 7.041402f, 0.294f, 1.9580001f, 170.81999f, 0, 0.0f, 0, -1.0f, 74.7f, 0, 1, 0, 0.0f, 0, 100.0f, 1 } },
        { "Drums", "Grooveeee", { "0", "0", "0.0", "4", "-60.0", "0" }, { 0.7600002f, 5.75f, -28.210001f, 3.293606f, 1.758f, 0.99500006f, 789.01f, 1, 0.0f, 1, -0.40000004f, 46.0f, 0, 1, 1, -28.599998f, 1, 64.5f, 1 } },
        { "Drums", "GrooveeeeSSL", { "0", "0", "0.0", "1", "-58.0", "0" }, { 0.7600002f, 5.75f, -28.210001f, 3.293606f, 1.92f, 0.99500006f, 779.01f, 1, 0.0f, 1, -0.40000004f, 46.0f, 0, 1, 1, -28.599998f, 1, 75.0f, 1 } },
        { "Drums", "KickTheBase", { "0", "0", "0.0", "4", "-60.0", "0" }, { 0.0f, 9.989998f, -48.0f, 4.6905437f, 1.92f, 10.0f, 100.0f, 0, 0.0f, 1, -0.4f, 87.8f, 2, 1, 0, 0.0f, 0, 100.0f, 1 } },
        { "Drums", "LetsMakeMess", { "1", "0", "0.0", "4", "-60.0", "0" }, { 0.76f, 9.54f, -48.0f, 8.76645f, 1.92f, 1.372f, 5.93f, 1, 0.0f, 1, -0.4f, 389.9f, 1, 1, 0, 0.0f, 0, 100.0f, 1 } },
        { "Drums", "WhatTheKick", { "0", "0", "0.0", "4", "-60.0", "0" }, { 0.0f, 0.0f, -20.5f, 1.92f, 1.069f, 1.1f, 9.54f, 0, 0.0f, 1, -0.67f, 15.0f, 0, 0, 0, 0.0f, 1, 34.2f, 1 } },
        { "Guitar", "AcousticCelebrities", { "1", "0", "0.0", "3", "-47.0", "0" }, { 8.630001f, 5.449999f, -15.91f, 3.4819748f, 0.82100004f, 6.583f, 558.58997f, 0, 0.0f, 0, -0.69f, 101.4f, 0, 1, 0, 0.0f, 0, 100.0f, 1 } },
        { "Guitar", "BoostMeeeeee", { "0", "0", "0.0", "3", "-60.0", "0" }, { 0.0f, 7.87f, -37.5f, 7.308858f, 0.114f, 0.03f, 0.04f, 0, 0.0f, 1, -0.85f, 15.0f, 0, 0, 0, 0.0f, 0, 50.0f, 1 } },
        { "Guitar", "EvenStrum", { "0", "0", "0.0", "3", "-45.7", "0" }, { 0.0f, 2.2699986f, -17.91f, 2.5247688f, 0.59000003f, 0.12200001f, 306.24f, 0, 0.0f, 1, -0.64f, 15.0f, 0, 0, 0, 0.0f, 0, 72.0f, 1 } },
        { "Guitar", "LongAsARiver", { "0", "0", "0.0", "3", "-60.0", "0" }, { 0.0f, 7.2699986f, -23.310001f, 7.3388667f, 0.66f, 0.0f, 180.3f, 0, 30.0f, 0, -0.54f, 150.5f, 0, 1, 0, 0.0f, 0, 100.0f, 1 } },
        { "Guitar", "PickMeUp", { "0", "0", "0.0", "3", "-60.0", "0" }, { 0.0f, 7.42f, -37.04f, 4.2144203f, 0.223f, 4.483f, 100.0f, 0, 43.34f, 1, -0.4f, 48.5f, 0, 1, 0, 0.0f, 0, 89.1f, 1 } },
        { "Keyboard", "HouseThePiano", { "0", "0", "0.0", "4", "-60.0", "0" }, { 0.0f, 6.51f, -31.74f, 2.7818594f, 1.798f, 1.49f, 84.29f, 0, 0.0f, 0, -0.58f, 15.0f, 0, 0, 0, 0.0f, 0, 82.9f, 1 } },
        { "Keyboard", "PowerChord", { "0", "0", "0.0", "4", "-58.2", "0" }, { 0.0f, 5.91f, -25.84f, 5.7643194f, 0.21900001f, 0.703f, 199.51f, 0, 0.0f, 1, -0.4f, 15.0f, 0, 0, 0, 0.0f, 0, 88.2f, 1 } },
        { "Keyboard", "RollingRollingRhodes", { "1", "0", "0.0", "4", "-58.0", "0" }, { 8.93f, 4.39f, -33.34f, 2.269689f, 0.509f, 20.094f, 100.0f, 0, 0.0f, 1, -0.4f, 15.0f, 0, 0, 0, 0.0f, 1, 70.4f, 1 } },
        { "MixBus", "CurbTheMids", { "1", "1", "14.7", "-", "-32.8", "0" }, { 0.0f, 2.5f, -12.7f, 7.4256287f, 1.02f, 0.0f, 181.0f, 0, 0.0f, 1, -0.54f, 200.0f, 1, 1, 0, 0.0f, 0, 100.0f, 1 } },
        { "MixBus", "KillTheBox", { "0", "0", "0.0", "-", "-52.6", "0" }, { 0.0f, 0.0f, -21.0f, 2.7855802f, 0.11000001f, 15.700001f, 190.4f, 0, 0.2f, 1, -0.70000005f, 250.0f, 1, 1, 0, 0.0f, 0, 90.0f, 1 } },
        { "MixBus", "LetsGlueBaby", { "1", "0", "0.0", "-", "-36.2", "0" }, { 2.0999985f, 2.0f, -14.299999f, 1.8702022f, 0.85f, 0.38500002f, 80.2f, 0, 0.19999999f, 1, -0.39999998f, 99.0f, 0, 1, 1, -6.0f, 1, 100.0f, 1 } },
        { "MixBus", "PetTheMeows", { "0", "0", "4.1", "-", "-56.9", "0" }, { 0.0f, 2.0f, -23.0f, 1.0228962f, 1.9200001f, 1.01f, 522.0f, 0, 0.0f, 0, -0.98f, 1000.0f, 0, 1, 0, 0.0f, 0, 84.0f, 1 } },
        { "MixBus", "PumpingDay", { "0", "1", "50.7", "-", "-49.0", "0" }, { 0.0f, 0.0f, -17.900002f, 9.9f, 1.8f, 0.25f, 700.0f, 0, 0.0f, 1, -0.39999998f, 93.4f, 2, 1, 1, -90.0f, 1, 62.0f, 1 } },
        { "MixBus", "RestrainTheLows", { "1", "1", "9.5", "-", "-51.3", "0" }, { 3.3999996f, 2.5f, -22.1f, 7.6945834f, 0.59000003f, 41.7f, 111.399994f, 0, 0.0f, 1, -0.46000004f, 185.0f, 2, 1, 1, -46.2f, 1, 100.0f, 1 } },
        { "MixBus", "SmoothTheWorld", { "0", "0", "4.1", "-", "-49.8", "0" }, { 0.0f, 0.0f, -17.0f, 2.255535f, 1.2f, 0.707f, 2500.0f, 1, 0.0f, 1, -0.4f, 15.0f, 0, 1, 1, -24.0f, 1, 50.0f, 1 } },
        { "Vocal", "CaloricSosuage", { "0", "0", "0.0", "4", "-60.0", "0" }, { 0.0f, 2.88f, -40.31f, 7.0064416f, 1.255f, 34.907f, 15.55f, 0, 0.0f, 1, -0.5f, 59.7f, 0, 1, 0, 0.0f, 0, 60.4f, 1 } },
        { "Vocal", "GodSays", { "0", "0", "0.0", "3", "-57.9", "0" }, { 0.0f, 0.0f, -22.48f, 8.0f, 0.419f, 0.022f, 1.03f, 0, 0.0f, 1, -0.4f, 58.5f, 0, 1, 0, 0.0f, 0, 78.8f, 1 } },
        { "Vocal", "LeveLeveLove", { "0", "0", "0.0", "3", "-48.5", "0" }, { 0.0f, 2.88f, -17.68f, 3.9608872f, 0.63f, 1.651f, 38.8f, 0, 0.0f, 1, -0.4f, 108.5f, 0, 1, 0, 0.0f, 0, 100.0f, 1 } },
    } };

    // Built anew on each call, so it follows the path in force at that moment.
    juce::File defaultPresetFolder() { return juce::File (getDefaultPresetFolderPath()); }

    // Names come back in document order, so comparing the lists pins the order of the attributes
    // as well as their presence.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }

    // Same order as attributeNames(), so the two lists can be read side by side.
    juce::StringArray attributeValues (const juce::XmlElement& e)
    {
        juce::StringArray values;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            values.add (e.getAttributeValue (i));
        return values;
    }

    /** Relative paths of every file under `folder`, sorted. */
    juce::StringArray filesUnder (const juce::File& folder)
    {
        juce::StringArray paths;
        // The search goes into subfolders but reports files alone; an empty folder leaves no trace
        // in the result, and a missing one gives an empty list.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
            paths.add (f.getRelativePathFrom (folder));
        // Directory listings come in no fixed order. Sorting case-sensitively here and in
        // expectedFactoryFiles() makes the two lists comparable.
        paths.sort (false);
        return paths;
    }

    /** The 26 factory files as relative paths, sorted. */
    juce::StringArray expectedFactoryFiles()
    {
        juce::StringArray paths;
        // Sorted after the paths are joined, because the order of the table is the writing order
        // and need not be that of the full strings.
        for (const auto& e : expected)
            paths.add (juce::String (e.category) + "/" + e.name + ".qrp");
        paths.sort (false);
        return paths;
    }

    // A missing file gives an empty block, the same as an empty file, so callers that care about
    // the difference also check that the file exists.
    juce::MemoryBlock fileBytes (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    // The byte count leaves out the terminating zero, as a file on disk would. The block copies
    // the bytes and does not depend on the string afterwards.
    juce::MemoryBlock textBytes (const juce::String& s)
    {
        return { s.toRawUTF8(), s.getNumBytesAsUTF8() };
    }

    // The framework's comparison hands a null pointer to memcmp for empty blocks.
    bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        // The size test comes first, so memcmp runs just for blocks of equal, non-zero length.
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }

    // Reads the options back and expects the state that writing the factory presets leaves:
    // default view settings, the given folder, no default preset file, and the mark that presets
    // exist.
    void expectOptionsReset (const juce::String& folder)
    {
        // Each starting value differs from the one expected below, so an option that the reader
        // leaves untouched fails instead of passing by chance.
        float height = 0, zoom = 0, speed = 0;
        bool opened = false, source = true, exist = false, help = false;
        juce::String dir, defaultFile { "unset" };
        readOptionsFile (&height, &opened, &zoom, &speed, &source, &dir, &defaultFile, &exist, &help);

        EXPECT_EQ (height, 446.0f);
        EXPECT_TRUE (opened);
        EXPECT_EQ (zoom, -24.0f);
        EXPECT_EQ (speed, 40.0f);
        EXPECT_FALSE (source);
        EXPECT_EQ (dir, folder);
        EXPECT_EQ (defaultFile, "");
        EXPECT_TRUE (exist);
        EXPECT_TRUE (help);
    }
}

TEST (FactoryPresets, NamesAndCategoriesFollowTheWritingOrder)
{
    EXPECT_EQ (getFactoryPresetCategories(), juce::StringArray ({ "Bass", "Drums", "Guitar", "Keyboard", "MixBus", "Vocal" }));
    // Must hold before the loop, which uses the preset index to read the table.
    ASSERT_EQ (numFactoryPresets, (int) expected.size());

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        EXPECT_EQ (getFactoryPresetCategory (i), expected[(size_t) i].category);
        EXPECT_EQ (getFactoryPresetName (i), expected[(size_t) i].name);
    }

    // The indices just outside the valid range, -1 and 26, must give empty strings from all three
    // getters.
    for (int i : { -1, numFactoryPresets })
    {
        EXPECT_TRUE (getFactoryPresetCategory (i).isEmpty());
        EXPECT_TRUE (getFactoryPresetName (i).isEmpty());
        EXPECT_TRUE (getFactoryPresetText (i).isEmpty());
    }
}

TEST (FactoryPresets, EveryStoredTextParsesAndHoldsItsPublishedValuesInOrder)
{
    for (int i = 0; i < numFactoryPresets; ++i)
    {
        // Ties the stored text at index i to the row at the same index; the name test above guards
        // that pairing.
        const auto& e = expected[(size_t) i];
        const juce::String name (e.name);
        SCOPED_TRACE (name);

        const auto text = getFactoryPresetText (i);
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "SavedParams");

        const auto& a = e.attributes;
        // The "-" rows have 8 attributes and end with a meter speed. The others have 10, with
        // zoomID, catchThresh and zoomOffset instead. CurbTheMids must therefore read 1, 1, 14.7,
        // 0, 0, -32.8, 0, 35.3, while BassAttack reads 0, 0, 0.0, 0, 0, 4, -60.0, 1, 1, 0.0.
        if (juce::String (a[3]) == "-")
        {
            EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID",
                                                                   "AUDITION_ID", "fZoomID", "inpMonitorForSC", "MONITOR_SPEED_ID" }));
            EXPECT_EQ (attributeValues (*xml), juce::StringArray ({ a[0], a[1], a[2], "0", "0", a[4], a[5], "35.3" }));
        }
        else
        {
            EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID",
                                                                   "AUDITION_ID", "zoomID", "fZoomID", "catchThresh",
                                                                   "inpMonitorForSC", "zoomOffset" }));
            EXPECT_EQ (attributeValues (*xml), juce::StringArray ({ a[0], a[1], a[2], "0", "0", a[3], a[4], "1", a[5], "0.0" }));
        }

        // The two groove presets list ON_OFF_ID before DRYWET_ID; the SSL one also carries
        // feedback on and a master child without a value.
        juce::StringArray ids (columns.data(), (int) columns.size());
        // Moves ON_OFF_ID from index 18 to 17, which pushes DRYWET_ID to 18. The prefix matches
        // Grooveeee and GrooveeeeSSL but not GroovyBass.
        if (name.startsWith ("Grooveeee"))
            ids.move (18, 17);
        // The two extra children come last, which brings this preset to 21 children instead of 19.
        if (name == "GrooveeeeSSL")
            ids.addArray ({ "FEEDBACK_ID", "MASTER_ID" });

        // A different count would make the indexing below read a child that isn't there, so the
        // test stops here.
        ASSERT_EQ (xml->getNumChildElements(), ids.size());
        for (int c = 0; c < ids.size(); ++c)
        {
            const auto* child = xml->getChildElement (c);
            SCOPED_TRACE (ids[c]);
            EXPECT_EQ (child->getTagName(), "PARAM");
            EXPECT_EQ (child->getStringAttribute ("id"), ids[c]);

            // Looks the value up by identifier, because the child order may differ from the column
            // order. In Grooveeee, child 17 is ON_OFF_ID and its value is in column 18; column 17
            // would wrongly give the dry/wet value 64.5. An identifier outside the table ends with
            // column at 19 and is handled by the branches below.
            size_t column = 0;
            while (column < columns.size() && ids[c] != columns[column])
                ++column;

            if (column < columns.size())
                EXPECT_EQ (child->getStringAttribute ("value").getFloatValue(), e.values[column]);
            else if (ids[c] == "FEEDBACK_ID")
                EXPECT_EQ (child->getStringAttribute ("value"), "1.0");
            else
                EXPECT_FALSE (child->hasAttribute ("value"));
        }
    }
}

// Guards the built-in default: it is what every new instance loads without a default file.
TEST (FactoryPresets, TheBuiltInDefaultHoldsTheDefaultsWithItsOwnDiodeAndMeterSpeed)
{
    const auto text = getBuiltInDefaultPresetText();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SavedParams");
    // The same eight attributes, in the same order, as the factory presets without zoomID.
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID",
                                                           "AUDITION_ID", "fZoomID", "inpMonitorForSC", "MONITOR_SPEED_ID" }));
    EXPECT_EQ (attributeValues (*xml), juce::StringArray ({ "0", "0", "0.0", "0", "0", "-24.0", "0", "35.3" }));

    // The first 19 identifiers are in alphabetical order, unlike the factory presets, with
    // feedback and master after them. Values are compared as text, so "0" for a switch and "0.0"
    // for a level must keep their form.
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

    // The count must match the 21 rows above before the loop uses one index for both.
    ASSERT_EQ (xml->getNumChildElements(), 21);
    for (int c = 0; c < 21; ++c)
    {
        const auto* child = xml->getChildElement (c);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), params[c].first);
        EXPECT_EQ (child->getStringAttribute ("value"), params[c].second);
    }

    // The checks above ignore white space and line ends; the golden file pins every byte.
    expectMatchesGolden (textBytes (text), "default-preset.qrp");
}

// Adds nothing to FreshHomeTest; the separate name groups the tests that call the writer directly.
class FactoryPresetFiles : public FreshHomeTest
{
};

TEST_F (FactoryPresetFiles, WritingIntoAMissingFolderCreatesTheSixCategoriesAndResetsTheOptions)
{
    // Options that differ from the reset values are stored first, so the final check proves that
    // they were replaced: height 600 must become 446, help must turn true, and the default preset
    // path must become empty.
    const float height = 600.0f;
    const bool help = false;
    const juce::String userDefault { "/somewhere/default.qrp" };
    writeOptionsFile (&height, nullptr, nullptr, nullptr, nullptr, nullptr, &userDefault, nullptr, &help);

    const auto folder = getDefaultPresetFolderPath();
    // The folder must be missing at the start, otherwise its creation would not be tested.
    ASSERT_FALSE (juce::File (folder).exists());
    writeFactoryPresets (folder);

    const auto root = defaultPresetFolder();
    // The counts add up to 26, the number of presets. Together with the folder count they rule out
    // an extra category as well as a misplaced file.
    const std::pair<const char*, int> counts[] { { "Bass", 3 }, { "Drums", 5 }, { "Guitar", 5 }, { "Keyboard", 3 }, { "MixBus", 7 }, { "Vocal", 3 } };
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findDirectories), 6);
    for (const auto& [category, count] : counts)
        EXPECT_EQ (root.getChildFile (category).getNumberOfChildFiles (juce::File::findFiles), count) << category;

    // Comparing the full list also catches stray files, which the counts per category would miss
    // at the top level.
    EXPECT_EQ (filesUnder (root), expectedFactoryFiles());

    // Each file is the writer's rendering of its stored text, which is already in that layout.
    for (int i = 0; i < numFactoryPresets; ++i)
    {
        // The path is rebuilt from the getters, so folder, file name and content must all belong
        // to the same index.
        const auto file = root.getChildFile (getFactoryPresetCategory (i)).getChildFile (getFactoryPresetName (i) + ".qrp");
        EXPECT_EQ (file.loadFileAsString(), getFactoryPresetText (i)) << file.getFileName();
        // The line ends must be CR LF on every platform, so the files are identical wherever they
        // are written.
        EXPECT_TRUE (usesCrLfOnly (file.loadFileAsString())) << file.getFileName();
    }

    // Guard the written bytes of both attribute forms and of the one text with extra children.
    expectMatchesGolden (fileBytes (root.getChildFile ("Drums/GrooveeeeSSL.qrp")), "GrooveeeeSSL.qrp");
    expectMatchesGolden (fileBytes (root.getChildFile ("MixBus/CurbTheMids.qrp")), "CurbTheMids.qrp");

    // Runs last, after the writer has finished with both files and options.
    expectOptionsReset (folder);
}

TEST_F (FactoryPresetFiles, RewritingLeavesEveryFileTheUserMadeAlone)
{
    const auto folder = getDefaultPresetFolderPath();
    // The first write sets up a complete folder; the second one below is the call under test.
    writeFactoryPresets (folder);

    const auto root = defaultPresetFolder();
    // Three places where a user's file can be: inside a factory category, at the top level, and in
    // a nested folder of its own.
    const auto userPreset = root.getChildFile ("Bass/MyBass.qrp");
    const auto userNotes = root.getChildFile ("notes.txt");
    const auto userNested = root.getChildFile ("Mine/Deep/Kick.qrp");
    for (const auto& f : { userPreset, userNotes, userNested })
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText ("made by the user: " + f.getFileName()));
    }

    const auto changedFactory = root.getChildFile ("Bass/BassAttack.qrp");
    // One factory file is altered and another deleted, so the second write has to both overwrite
    // and recreate.
    ASSERT_TRUE (changedFactory.replaceWithText ("<SavedParams INPUT_ID=\"3\"/>"));
    ASSERT_TRUE (root.getChildFile ("Vocal/GodSays.qrp").deleteFile());

    writeFactoryPresets (folder);

    for (const auto& f : { userPreset, userNotes, userNested })
        EXPECT_EQ (f.loadFileAsString(), "made by the user: " + f.getFileName());

    // Index 0 is Bass/BassAttack, the file altered above; its stored text must be back.
    EXPECT_EQ (changedFactory.loadFileAsString(), getFactoryPresetText (0));
    EXPECT_TRUE (root.getChildFile ("Vocal/GodSays.qrp").existsAsFile());

    // The 26 factory paths plus the three of the user. The additions go to the end of the list, so
    // it has to be sorted again before the comparison.
    auto all = expectedFactoryFiles();
    all.addArray ({ "Bass/MyBass.qrp", "notes.txt", "Mine/Deep/Kick.qrp" });
    all.sort (false);
    EXPECT_EQ (filesUnder (root), all);
}

TEST_F (FactoryPresetFiles, AFolderPathThatIsEmptyOrRelativeIsRefused)
{
    // An empty path would put category folders such as "Bass" straight into the working directory,
    // and a relative one would create its own folder there; both places are checked.
    for (const char* folder : { "", "qorWrenRelativePresets/" })
    {
        SCOPED_TRACE (folder);
        writeFactoryPresets (folder);
        // The options file must not appear either, so a refusal has to come before the options are
        // reset.
        EXPECT_FALSE (juce::File (getOptionsFilePath()).exists());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("qorWrenRelativePresets").exists());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Bass").exists());
    }
}

// Adds nothing to FreshHomeTest; the tests under this name never call the writer themselves but
// leave it to the processor's constructor.
class FactoryPresetBootstrap : public FreshHomeTest
{
};

TEST_F (FactoryPresetBootstrap, TheFirstInstanceWritesThePresetsAndTheOptions)
{
    {
        // The inner scope destroys the instance before the files are read, so whatever it writes
        // up to its end is included.
        QorWrenAudioProcessor p;
    }

    EXPECT_EQ (filesUnder (defaultPresetFolder()), expectedFactoryFiles());
    expectOptionsReset (getDefaultPresetFolderPath());
}

TEST_F (FactoryPresetBootstrap, ASecondInstanceWritesNothing)
{
    {
        QorWrenAudioProcessor first;
    }

    const auto root = defaultPresetFolder();
    // Leaves two traces that a second write would wipe out: a missing factory file and one with
    // other content. If either were restored, the second instance would have written.
    ASSERT_TRUE (root.getChildFile ("Vocal/GodSays.qrp").deleteFile());
    ASSERT_TRUE (root.getChildFile ("Drums/Grooveeee.qrp").replaceWithText ("mine"));
    // Taken after the first instance is gone, so any difference later comes from the second one.
    const auto optionsBefore = fileBytes (juce::File (getOptionsFilePath()));

    {
        QorWrenAudioProcessor second;
    }

    EXPECT_FALSE (root.getChildFile ("Vocal/GodSays.qrp").exists());
    EXPECT_EQ (root.getChildFile ("Drums/Grooveeee.qrp").loadFileAsString(), "mine");
    // Compares bytes rather than parsed options, so rewriting the file with equal values in
    // another form would also fail.
    EXPECT_TRUE (sameBytes (fileBytes (juce::File (getOptionsFilePath())), optionsBefore));
}

TEST_F (FactoryPresetBootstrap, WritesNothingWhenTheMarkOrTheFolderIsThere)
{
    // The mark has three states: a null pointer means no options file at all, otherwise the file
    // is written with the value pointed to.
    struct Case
    {
        const char* name;
        const bool* mark;
        bool folderPresent;
    };
    // Named variables, because the table stores their addresses.
    const bool set = true, cleared = false;
    // Each row has just one of the two reasons not to write: the first two have the folder without
    // a set mark, the third has the mark without the folder. Either reason must be enough by
    // itself.
    const Case cases[] {
        { "folder present, no options file", nullptr, true },
        { "folder present, mark cleared", &cleared, true },
        { "mark set, folder missing", &set, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes the folder and options of the previous case. Without this, the folder created in
        // the second row would still be there in the third, which needs it missing.
        ASSERT_TRUE (appData().deleteRecursively());
        if (c.mark != nullptr)
            writeOptionsFile (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c.mark, nullptr);
        if (c.folderPresent)
        {
            ASSERT_TRUE (defaultPresetFolder().createDirectory());
        }

        // Empty in the first case, where there is no options file; the existence check below tells
        // that apart from an empty file.
        const auto optionsBefore = fileBytes (juce::File (getOptionsFilePath()));
        {
            QorWrenAudioProcessor p;
        }

        EXPECT_EQ (defaultPresetFolder().exists(), c.folderPresent);
        // Covers both outcomes: a folder that was there stays empty, and a missing one has nothing
        // to list.
        EXPECT_TRUE (filesUnder (defaultPresetFolder()).isEmpty());
        EXPECT_EQ (juce::File (getOptionsFilePath()).exists(), c.mark != nullptr);
        EXPECT_TRUE (sameBytes (fileBytes (juce::File (getOptionsFilePath())), optionsBefore));
    }
}

TEST_F (FactoryPresetBootstrap, TwoInstancesConstructedOnTwoThreadsLeaveOneCompleteSet)
{
    // One slot per thread, so the two threads never write to the same pointer and the array needs
    // no lock.
    std::array<std::unique_ptr<QorWrenAudioProcessor>, 2> processors;
    std::atomic<int> ready { 0 };

    auto construct = [&] (size_t i)
    {
        // Both threads reach the constructor together.
        ready.fetch_add (1);
        // Waits until both threads have counted themselves in. Without it the first constructor
        // could finish before the second thread starts, and nothing would overlap.
        while (ready.load() < 2)
            std::this_thread::yield();
        processors[i] = std::make_unique<QorWrenAudioProcessor>();
    };

    std::thread a (construct, 0), b (construct, 1);
    // Both threads must be done before the pointers are read here.
    a.join();
    b.join();

    EXPECT_NE (processors[0], nullptr);
    EXPECT_NE (processors[1], nullptr);
    // Destroys both processors before the folder is inspected.
    processors = {};

    EXPECT_EQ (filesUnder (defaultPresetFolder()), expectedFactoryFiles());
    // The list of names alone would accept a half-written file, so the content of each one is
    // compared with its stored text.
    for (int i = 0; i < numFactoryPresets; ++i)
        EXPECT_EQ (defaultPresetFolder().getChildFile (getFactoryPresetCategory (i)).getChildFile (getFactoryPresetName (i) + ".qrp").loadFileAsString(),
                   getFactoryPresetText (i));
    expectOptionsReset (getDefaultPresetFolderPath());
    // The options file must be alone in its folder: neither instance may leave a temporary or a
    // second file beside it.
    EXPECT_EQ (juce::File (getOptionsFilePath()).getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

// Adds two helpers that write through the state tree and read the value the processor works with,
// so a check covers the way from one to the other.
class FactoryPresetLoading : public FreshHomeTest
{
protected:
    // Takes the value in the parameter's own unit, not on the 0 to 1 scale, and bypasses undo. The
    // identifier must belong to an existing child of the tree.
    static void setParameter (QorWrenAudioProcessor& p, const char* id, double value)
    {
        p.valueTreeState.state.getChildWithProperty (StateIDs::idProperty, id).setProperty (StateIDs::valueProperty, value, nullptr);
    }

    // Reads the atomic that the value tree state keeps for the parameter, again in its own unit.
    // The identifier must be known, because the lookup returns null for any other.
    static float parameter (QorWrenAudioProcessor& p, const char* id)
    {
        return p.valueTreeState.getRawParameterValue (id)->load();
    }
};

// Loading a preset copies only the children it has: feedback and master stay as they were unless
// the preset carries them (GrooveeeeSSL: feedback on, a value-less master that reads as 0 dB).
TEST_F (FactoryPresetLoading, EachWrittenPresetLoadsItsValuesWithinHalfAStep)
{
    writeFactoryPresets (getDefaultPresetFolderPath());

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        const auto& e = expected[(size_t) i];
        const juce::String name (e.name);
        SCOPED_TRACE (name);

        // A new processor for each preset, so no value can be left over from the one before.
        QorWrenAudioProcessor p;
        // Markers for the two parameters that most presets lack. If loading reset absent
        // parameters, the master would no longer read 3 afterwards.
        setParameter (p, "MASTER_ID", 3.0);
        setParameter (p, "FEEDBACK_ID", 1);
        // Confirms that the markers have reached the parameters; otherwise the checks after the
        // load would prove nothing.
        ASSERT_EQ (parameter (p, "MASTER_ID"), 3.0f);
        ASSERT_EQ (parameter (p, "FEEDBACK_ID"), 1.0f);

        const auto file = defaultPresetFolder().getChildFile (e.category).getChildFile (name + ".qrp");
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        // Goes the way of a preset file: from disk to XML to a value tree, then into the
        // processor's state, without undo.
        copyParameterState (p.valueTreeState.state, juce::ValueTree::fromXml (*xml), nullptr);

        for (size_t c = 0; c < columns.size(); ++c)
        {
            SCOPED_TRACE (columns[c]);
            const auto range = p.valueTreeState.getParameterRange (columns[c]);
            // A few published values lie slightly past their range, such as the knee 1.9200001 of
            // PetTheMeows, and are expected at its end. The next test covers them on their own.
            const float wanted = juce::jlimit (range.start, range.end, e.values[c]);
            const float got = parameter (p, columns[c]);

            // Switches and choices have whole steps and must match exactly. Finer parameters snap
            // to their grid, so they may be off by half a step, plus a little for float rounding:
            // a step of 0.01 would allow 0.005001.
            if (range.interval >= 1.0f)
                EXPECT_EQ (got, wanted);
            else
                EXPECT_NEAR (got, wanted, range.interval * 0.5f + 1.0e-6f);

            // The tolerance above would accept a value just outside the range, so the limits are
            // checked separately.
            EXPECT_GE (got, range.start);
            EXPECT_LE (got, range.end);
        }

        const bool ssl = name == "GrooveeeeSSL";
        // The SSL preset has a master child without a value, which sets 0; a preset without that
        // child leaves the marker 3. Feedback is 1 either way, stored in the SSL preset and kept
        // from the marker in the others.
        EXPECT_EQ (parameter (p, "MASTER_ID"), ssl ? 0.0f : 3.0f);
        EXPECT_EQ (parameter (p, "FEEDBACK_ID"), 1.0f);

        const auto& state = p.valueTreeState.state;
        // The properties come from XML and may still be text, so they are converted to the type in
        // use before the comparison.
        EXPECT_EQ ((bool) state[StateIDs::INP_SLIDER_ID], juce::String (e.attributes[0]) == "1");
        EXPECT_EQ ((bool) state[StateIDs::AHE_ON_OFF_ID], juce::String (e.attributes[1]) == "1");
        EXPECT_FLOAT_EQ ((float) (double) state[StateIDs::AHE_ID], juce::String (e.attributes[2]).getFloatValue());
    }
}

TEST_F (FactoryPresetLoading, TheThreeValuesPastTheirRangeComeBackAtTheRangeEnd)
{
    // Each pair names a preset and the parameter whose stored number is slightly too large:
    // 1.9200001 for the knee and -0.39999998 for the two diodes.
    const std::pair<const char*, const char*> cases[] {
        { "PetTheMeows", "KNEE_ID" },
        { "LetsGlueBaby", "DIODE_ID" },
        { "PumpingDay", "DIODE_ID" },
    };

    for (const auto& [preset, id] : cases)
    {
        SCOPED_TRACE (preset);
        // Searches by name, so the test does not depend on the preset's position. An unknown name
        // leaves index at numFactoryPresets and stops at the assertion.
        int index = 0;
        while (index < numFactoryPresets && getFactoryPresetName (index) != preset)
            ++index;
        ASSERT_LT (index, numFactoryPresets);

        QorWrenAudioProcessor p;
        const auto xml = juce::parseXML (getFactoryPresetText (index));
        ASSERT_NE (xml, nullptr);
        // Taken from the stored text and not from the table above, so the test uses exactly what a
        // load would read.
        const float stored = xml->getChildByAttribute ("id", id)->getStringAttribute ("value").getFloatValue();
        const auto range = p.valueTreeState.getParameterRange (id);
        // A precondition: with a value inside the range, the test would pass without any limiting
        // taking place.
        ASSERT_GT (stored, range.end);

        copyParameterState (p.valueTreeState.state, juce::ValueTree::fromXml (*xml), nullptr);
        // The end as the parameter stores it: snapped to the step grid counted from the start.
        const float end = range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (range.snapToLegalValue (range.end))));
        // Exact equality is possible because end has been through the same conversion and snapping
        // that the parameter applies to its own value.
        EXPECT_EQ (parameter (p, id), end);
    }
}
