/*
 * Checks the options file, an XML element whose nine attributes are read and written through nine
 * pointers, and writeXmlTextToFile, which stores a given XML text. The helpers move a whole
 * Options struct through these calls or plant raw text for the reader to cope with. Writes are
 * judged by parsing the file again and, where the layout matters, by its exact bytes against
 * stored golden files. The tests build on FreshHomeTest and begin without an options file, so each
 * one writes the content it needs.
 */
#include "PresetTestSupport.h"

#include "processor/Constants.h"
#include "processor/OptionsFile.h"

#include <limits>

namespace
{
    // Each initial value differs from the default the reader falls back to, such as 0 against 446
    // for the height. A field the reader fails to fill is therefore noticed; keep it so when a
    // default changes.
    struct Options
    {
        float pluginHeight = 0.0f;
        bool graphOpened = false;
        float graphZoom = 0.0f;
        float monitorSpeed = 0.0f;
        bool monitorsSource = true;
        juce::String presetDirPath { "unset" };
        juce::String defaultPresetFile { "unset" };
        bool presetsExist = true;
        bool helpState = false;
    };

    // The options are told apart by position alone. graphZoom and monitorSpeed are neighbours of
    // one type, so swapping them would still compile.
    Options readAll()
    {
        Options o;
        readOptionsFile (&o.pluginHeight, &o.graphOpened, &o.graphZoom, &o.monitorSpeed, &o.monitorsSource,
                         &o.presetDirPath, &o.defaultPresetFile, &o.presetsExist, &o.helpState);
        return o;
    }

    void writeAll (const Options& o)
    {
        writeOptionsFile (&o.pluginHeight, &o.graphOpened, &o.graphZoom, &o.monitorSpeed, &o.monitorsSource,
                          &o.presetDirPath, &o.defaultPresetFile, &o.presetsExist, &o.helpState);
    }

    /** Non-default values for all nine, with floats that need the long form. */
    Options sampleOptions()
    {
        Options o;
        o.pluginHeight = 557.5f;
        o.graphOpened = false;
        // 37.3 has no exact float, so it prints as a long decimal once widened to double, while
        // 557.5 is exact and stays short.
        o.graphZoom = -37.3f;
        o.monitorSpeed = 35.3f;
        o.monitorsSource = true;
        o.presetDirPath = "/presets/qorWren/";
        o.defaultPresetFile = "/defaults/default.qrp";
        o.presetsExist = true;
        o.helpState = false;
        return o;
    }

    juce::File optionsFile() { return juce::File (getOptionsFilePath()); }

    // The folders are created first because a fresh home has none. A failed ASSERT leaves only
    // this helper, and the calling test runs on.
    void writeRawOptionsFile (const juce::String& text)
    {
        ASSERT_TRUE (optionsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (optionsFile().replaceWithText (text));
    }

    // Names come in the element's own order, so comparing the lists checks the order as well as
    // the set.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }

    // Raw bytes keep line endings and encoding visible to the golden comparison. A file that
    // cannot be read gives an empty block.
    juce::MemoryBlock fileBytes (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    // Listed in the order a full write produces.
    const juce::StringArray allKeys { "plugin_height", "graph_opened", "graph_zoom", "monitor_speed", "monitors_source",
                                      "preset_dir_path", "default_preset_file", "presets_exist", "help_state" };
}

class OptionsFile : public FreshHomeTest
{
};

// The preset folder path ends in a slash while the options path names a file, so a preset's name
// can be appended directly to the folder.
TEST_F (OptionsFile, LivesUnderTheUserApplicationDataFolderInRealSubfolders)
{
    EXPECT_EQ (getOptionsFilePath(), appData().getFullPathName() + "/Vorlund/qorWren/qorWren.qro");
    EXPECT_EQ (getDefaultPresetFolderPath(), appData().getFullPathName() + "/Vorlund/Presets/qorWren/");
    EXPECT_EQ (getSpecialLocationPath (juce::File::userApplicationDataDirectory, "x"), appData().getFullPathName() + "/x");
}

TEST_F (OptionsFile, ReadingWithoutAFileGivesTheDefaultsAndCreatesNothing)
{
    const auto o = readAll();

    EXPECT_EQ (o.pluginHeight, 446.0f);
    EXPECT_TRUE (o.graphOpened);
    EXPECT_EQ (o.graphZoom, -24.0f);
    EXPECT_EQ (o.monitorSpeed, 40.0f);
    EXPECT_FALSE (o.monitorsSource);
    EXPECT_EQ (o.presetDirPath, getDefaultPresetFolderPath());
    EXPECT_EQ (o.defaultPresetFile, "");
    EXPECT_FALSE (o.presetsExist);
    EXPECT_TRUE (o.helpState);

    // Reading has no side effects: not even the application data folder may appear.
    EXPECT_FALSE (optionsFile().exists());
    EXPECT_FALSE (appData().exists());
}

// Guards the bytes of a file holding one option: header, blank line, CR LF, no wrapping.
TEST_F (OptionsFile, WritingOneOptionIntoAMissingFileCreatesTheFoldersAndThatAttributeAlone)
{
    const bool help = false;
    // A null pointer leaves its option out of the write. With no file to merge into, the other
    // eight stay absent instead of being filled with defaults.
    writeOptionsFile (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &help);

    ASSERT_TRUE (appData().getChildFile ("Vorlund").getChildFile ("qorWren").isDirectory());
    ASSERT_TRUE (optionsFile().existsAsFile());

    const auto xml = juce::parseXML (optionsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "qorWrenPreferencesTag");
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ("help_state"));
    // A false value is written as 0, not omitted, because a missing help_state would read as true.
    EXPECT_EQ (xml->getStringAttribute ("help_state"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 0);

    const auto text = optionsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith (xmlHeaderAndBlankLine));
    EXPECT_TRUE (usesCrLfOnly (text));
    expectMatchesGolden (fileBytes (optionsFile()), "options-help-state.qro");
}

// Guards the layout of a full file: attribute order, number texts and wrapping after 60 characters.
TEST_F (OptionsFile, WritingAllNineKeepsTheirOrderAndWrapsLongLines)
{
    writeAll (sampleOptions());

    const auto xml = juce::parseXML (optionsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), allKeys);
    EXPECT_EQ (xml->getStringAttribute ("plugin_height"), "557.5");
    EXPECT_EQ (xml->getStringAttribute ("graph_opened"), "0");
    // The float nearest to -37.3, widened to double and printed in full.
    EXPECT_EQ (xml->getStringAttribute ("graph_zoom"), "-37.29999923706055");
    EXPECT_EQ (xml->getStringAttribute ("monitor_speed"), "35.29999923706055");
    EXPECT_EQ (xml->getStringAttribute ("presets_exist"), "1");

    const auto text = optionsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith (xmlHeaderAndBlankLine));
    EXPECT_TRUE (usesCrLfOnly (text));

    // Continuation lines are indented to just past the tag name.
    juce::StringArray lines;
    lines.addLines (text);
    ASSERT_GE (lines.size(), 4);
    EXPECT_TRUE (lines[2].startsWith ("<qorWrenPreferencesTag "));
    // The opening bracket and the 21 letters of the tag make 22 columns; the extra space brings
    // the attributes into line with the first one.
    EXPECT_TRUE (lines[3].startsWith (juce::String::repeatedString (" ", 22) + " "));
    expectMatchesGolden (fileBytes (optionsFile()), "options-all.qro");

    // The long decimals must parse back to the very same floats, so exact equality is used.
    const auto o = readAll();
    const auto s = sampleOptions();
    EXPECT_EQ (o.pluginHeight, s.pluginHeight);
    EXPECT_EQ (o.graphOpened, s.graphOpened);
    EXPECT_EQ (o.graphZoom, s.graphZoom);
    EXPECT_EQ (o.monitorSpeed, s.monitorSpeed);
    EXPECT_EQ (o.monitorsSource, s.monitorsSource);
    EXPECT_EQ (o.presetDirPath, s.presetDirPath);
    EXPECT_EQ (o.defaultPresetFile, s.defaultPresetFile);
    EXPECT_EQ (o.presetsExist, s.presetsExist);
    EXPECT_EQ (o.helpState, s.helpState);
}

// A write merges into the existing file: the changed attribute keeps its place, sixth of nine, and
// the others keep their text.
TEST_F (OptionsFile, ChangingOneOptionKeepsTheOthersAndTheirOrder)
{
    writeAll (sampleOptions());

    const juce::String folder { "/elsewhere/" };
    writeOptionsFile (nullptr, nullptr, nullptr, nullptr, nullptr, &folder, nullptr, nullptr, nullptr);

    const auto xml = juce::parseXML (optionsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), allKeys);
    EXPECT_EQ (xml->getStringAttribute ("preset_dir_path"), "/elsewhere/");
    EXPECT_EQ (xml->getStringAttribute ("plugin_height"), "557.5");
    EXPECT_EQ (xml->getStringAttribute ("default_preset_file"), "/defaults/default.qrp");
    EXPECT_EQ (xml->getStringAttribute ("help_state"), "0");
}

// The reader does not look at the root's name, but the writer does: it starts a new element, so
// the foreign file's height of 300 is gone after the write.
TEST_F (OptionsFile, AForeignRootIsReadButReplacedAtTheNextWrite)
{
    writeRawOptionsFile ("<OtherTag plugin_height=\"300\" help_state=\"0\" graph_opened=\"0\"/>");

    const auto o = readAll();
    EXPECT_EQ (o.pluginHeight, 300.0f);
    EXPECT_FALSE (o.helpState);
    EXPECT_FALSE (o.graphOpened);

    const float zoom = -30.0f;
    writeOptionsFile (nullptr, nullptr, &zoom, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    const auto xml = juce::parseXML (optionsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "qorWrenPreferencesTag");
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ("graph_zoom"));
    EXPECT_EQ (xml->getStringAttribute ("graph_zoom"), "-30.0");
}

// Unparsable content counts as no file at all: reading gives defaults, and the next write starts
// from an empty element.
TEST_F (OptionsFile, AFileThatDoesNotParseReadsAsDefaultsAndIsReplacedAtTheNextWrite)
{
    writeRawOptionsFile ("this is not xml");

    const auto o = readAll();
    EXPECT_EQ (o.pluginHeight, 446.0f);
    EXPECT_TRUE (o.helpState);
    EXPECT_FALSE (o.presetsExist);

    const bool exist = true;
    writeOptionsFile (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &exist, nullptr);

    const auto xml = juce::parseXML (optionsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ("presets_exist"));
}

// The first character after leading blanks decides: 1, t or y in either case is true, the rest
// false. An empty text is false although both options default to true, since an attribute that is
// present overrides the default.
TEST_F (OptionsFile, BooleansAreTrueForTheUsualSpellingsOfYes)
{
    const std::pair<const char*, bool> cases[] {
        { "1", true },
        { "true", true },
        { "yes", true },
        { "True", true },
        { "Y", true },
        { "  t", true },
        { "0", false },
        { "false", false },
        { "", false },
        { "no", false },
        { "2", false },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        juce::XmlElement e ("qorWrenPreferencesTag");
        e.setAttribute ("graph_opened", text);
        e.setAttribute ("help_state", text);
        writeRawOptionsFile (e.toString());

        // Starting from the opposite value makes the check fail if the reader leaves the variable
        // alone.
        bool graphOpened = ! expected, helpState = ! expected;
        readOptionsFile (nullptr, &graphOpened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &helpState);
        EXPECT_EQ (graphOpened, expected);
        EXPECT_EQ (helpState, expected);
    }
}

// The text is turned into a number first and checked against an inclusive range afterwards; a
// value outside it gives the default, not the nearest limit.
TEST_F (OptionsFile, NumbersOutsideTheirRangeOrNotFiniteGiveTheDefault)
{
    struct Case
    {
        const char* key;
        const char* text;
        float expected;
    };
    // Text without digits reads as 0. For the height that is below 223 and gives 446, but for the
    // monitor speed 0 is in range and stands. The exponent 4294967298 is 2^32 + 2: wrapped to 32
    // bits it would make 3e2 = 300, a height that looks valid.
    const Case cases[] {
        { "plugin_height", "223", 223.0f },
        { "plugin_height", "892", 892.0f },
        { "plugin_height", "222.9", 446.0f },
        { "plugin_height", "892.1", 446.0f },
        { "plugin_height", "600px", 600.0f },
        { "plugin_height", "tall", 446.0f },
        { "plugin_height", "nan", 446.0f },
        { "plugin_height", "inf", 446.0f },
        { "plugin_height", "1e400", 446.0f },
        { "plugin_height", "3e4294967298", 446.0f },
        { "graph_zoom", "-90", -90.0f },
        { "graph_zoom", "-6", -6.0f },
        { "graph_zoom", "-5.9", -24.0f },
        { "graph_zoom", "-90.1", -24.0f },
        { "graph_zoom", "-inf", -24.0f },
        { "monitor_speed", "0", 0.0f },
        { "monitor_speed", "100", 100.0f },
        { "monitor_speed", "100.5", 40.0f },
        { "monitor_speed", "-0.1", 40.0f },
        { "monitor_speed", "fast", 0.0f },
        { "monitor_speed", "NaN", 40.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.text);
        juce::XmlElement e ("qorWrenPreferencesTag");
        e.setAttribute (c.key, c.text);
        writeRawOptionsFile (e.toString());

        auto o = readAll();
        // A key other than the first two falls through to monitorSpeed, so a row for a new key
        // needs its own branch here.
        const float got = juce::String (c.key) == "plugin_height" ? o.pluginHeight
                          : juce::String (c.key) == "graph_zoom"  ? o.graphZoom
                                                                  : o.monitorSpeed;
        EXPECT_EQ (got, c.expected);
    }
}

// An empty folder path stays empty; the default folder is used only when the attribute is missing.
// Backslashes come through unchanged.
TEST_F (OptionsFile, TextsAreTakenAsTheyAreEvenWhenEmpty)
{
    writeRawOptionsFile ("<qorWrenPreferencesTag preset_dir_path=\"\" default_preset_file=\"C:\\x\\default.qrp\"/>");

    const auto o = readAll();
    EXPECT_EQ (o.presetDirPath, "");
    EXPECT_EQ (o.defaultPresetFile, "C:\\x\\default.qrp");
}

// The text is parsed before anything is created, so a failure leaves neither the file nor its
// parent folder. The third text fails because PARAM is never closed.
TEST_F (OptionsFile, AStoredTextThatDoesNotParseLeavesNoFileBehind)
{
    const auto target = home.getChildFile ("Presets").getChildFile ("Bass").getChildFile ("Broken.qrp");

    for (const char* text : { "", "no markup here", "<SavedParams><PARAM id=\"X\"></SavedParams>" })
    {
        SCOPED_TRACE (text);
        writeXmlTextToFile (text, target.getFullPathName());
        EXPECT_FALSE (target.exists());
        EXPECT_FALSE (target.getParentDirectory().exists());
    }
}

// The text is parsed and written out anew: extra blanks vanish and children are indented by two
// spaces, but attribute order and the digits of a number stay as given.
TEST_F (OptionsFile, AStoredTextIsWrittenInTheFrameworksLayoutReplacingTheFile)
{
    const auto target = home.getChildFile ("Presets").getChildFile ("Drums").getChildFile ("Kick.qrp");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("older and much longer content that must be gone afterwards"));

    writeXmlTextToFile ("<SavedParams  b=\"2.420000076293945\"   a=\"1\">\n<PARAM id=\"X\"/></SavedParams>",
                        target.getFullPathName());

    EXPECT_EQ (target.loadFileAsString(),
               juce::String (xmlHeaderAndBlankLine)
                   + "<SavedParams b=\"2.420000076293945\" a=\"1\">\r\n  <PARAM id=\"X\"/>\r\n</SavedParams>\r\n");
    // One entry means that no temporary file stays beside the target.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
