/*
 * Checks the functions that copy and compare plug-in state held in value trees, and the parser
 * that turns saved text into XML. Most tests build small trees with stateWith, run one function
 * and look at both the value and the stored type, since text from a file has to end up as a number
 * or a bool. Tables carry the edge cases: limits, rounding, text that is no number, and missing
 * entries. RecordingListener shows which writes a listener hears, and one test runs against a real
 * processor to tie the tree to its parameters.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "processor/StateCopy.h"
#include "processor/SafeXml.h"

#include <set>

namespace
{
    using namespace StateIDs;
    using namespace ParameterIDs;

    // A void value gives a child that carries only its id. The tables use this to express a
    // parameter whose value is missing.
    juce::ValueTree param (const juce::String& id, const juce::var& value)
    {
        juce::ValueTree child (paramType);
        child.setProperty (idProperty, id, nullptr);
        if (! value.isVoid())
            child.setProperty (valueProperty, value, nullptr);
        return child;
    }

    // Sets no properties on the tree itself, so the switches and the look-ahead time count as
    // missing unless a test adds them.
    juce::ValueTree stateWith (std::initializer_list<std::pair<const char*, juce::var>> params)
    {
        juce::ValueTree tree (stateType);
        for (const auto& [id, value] : params)
            tree.appendChild (param (id, value), nullptr);
        return tree;
    }

    // Gives void when no child has the id, because an invalid tree answers each property read with
    // void.
    juce::var valueOf (const juce::ValueTree& tree, const juce::String& id)
    {
        return tree.getChildWithProperty (idProperty, id)[valueProperty];
    }

    // A listener on the root also hears changes in its children. For a parameter child the set
    // gets the parameter's id, for another tree the property's name. Being a set, it tells what
    // was heard but not how often.
    struct RecordingListener final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            heard.insert (tree.hasType (paramType) ? tree[idProperty].toString() : key.toString());
        }

        std::set<juce::String> heard;
    };

    // Undefined differs from void, which the table below already uses for a missing value, and
    // from each value a row can expect.
    const juce::var unchanged = juce::var::undefined();
}

//==============================================================================
TEST (CopyParameterState, ClampsSnapsAndSkipsValuesOfTheSameThousandth)
{
    struct Case
    {
        const char* name;
        // Points into the text of the id constant, so the row holds no copy of it.
        const char* id;
        juce::var destination; // void: the destination's child has no value
        juce::var source; // void: the source's child has no value
        juce::var expected; // `unchanged`: nothing is written
    };

    // Old and new values are compared as rounded thousandths, and only a difference is written.
    // -6.0004 gives -6000 like -6.0 and is skipped; -6.0234 gives -6023 and is written, snapped to
    // -6.02. 0.0015 and 0.0025 both go to 2, while 0.0035 goes to 4. A missing or unreadable old
    // value is written even if the new one is 0. Infinity and nan read as 0 before the clamp, so
    // the diode, whose range ends at -0.4, gets -0.4; a finite -1e30 is clamped to the lower end
    // instead.
    const Case cases[] = {
        { "above the range", INPUT_ID.toRawUTF8(), 0.0, "30", 24.0 },
        { "below the range", THRESHOLD_ID.toRawUTF8(), -6.0, "-1e30", -60.0 },
        { "same thousandth", THRESHOLD_ID.toRawUTF8(), -6.0, "-6.0004", unchanged },
        { "snapped to the 0.01 step", THRESHOLD_ID.toRawUTF8(), -6.0, "-6.0234", (double) -6.02f },
        { "ties go to the even thousandth", KNEE_ID.toRawUTF8(), (double) 0.0025f, "0.0015", unchanged },
        { "no tie", KNEE_ID.toRawUTF8(), (double) 0.0025f, "0.0035", (double) 0.004f },
        { "missing old value", DRYWET_ID.toRawUTF8(), juce::var(), "100.0", 100.0 },
        { "unreadable old value", DRYWET_ID.toRawUTF8(), "nan", "0.0", 0.0 },
        { "missing new value reads as 0", INPUT_ID.toRawUTF8(), 5.0, juce::var(), 0.0 },
        { "text that is not a number", INPUT_ID.toRawUTF8(), 5.0, "loud", 0.0 },
        { "nan", THRESHOLD_ID.toRawUTF8(), -6.0, "nan", 0.0 },
        { "nan, then clamped", DIODE_ID.toRawUTF8(), -0.7, "NaN", (double) -0.4f },
        { "inf", MASTER_ID.toRawUTF8(), 3.0, "inf", 0.0 },
        { "-inf", MASTER_ID.toRawUTF8(), 3.0, "-inf", 0.0 },
        { "too large for a double", MASTER_ID.toRawUTF8(), 3.0, "1e400", 0.0 },
        { "exponent too long for an int", MASTER_ID.toRawUTF8(), 3.0, "1e4294967297", 0.0 },
        { "negative exponent too long for an int", MASTER_ID.toRawUTF8(), 3.0, "5e-4294967297", 0.0 },
        { "exponent with many leading zeros", MASTER_ID.toRawUTF8(), 3.0, "2.5e-0000000000001", 0.25 },
        { "typed nan", MASTER_ID.toRawUTF8(), 3.0, std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { "int above its range", FILTER_TYPE_ID.toRawUTF8(), 0, "5", 2 },
        { "bool below its range", ON_OFF_ID.toRawUTF8(), 1.0, "-1", 0 },
        { "bool as decimal text", FEEDBACK_ID.toRawUTF8(), 0.0, "1.0", 1 },
        { "bool unchanged keeps its stored type", CH_LINK_ID.toRawUTF8(), 1.0, "1", unchanged },
        { "bool from a long digit string", CH_LINK_ID.toRawUTF8(), 1.0, "-2147483648", 0 },
        { "int from a typed nan", FOLLOWER_ID.toRawUTF8(), 0, std::numeric_limits<double>::quiet_NaN(), unchanged },
        { "int missing old value", FOLLOWER_ID.toRawUTF8(), juce::var(), "0", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto destination = stateWith ({ { c.id, c.destination } });
        // Taken before the copy, because `destination` is changed in place.
        const auto before = destination.getChild (0)[valueProperty];

        copyParameterState (destination, stateWith ({ { c.id, c.source } }), nullptr);

        const auto after = valueOf (destination, c.id);
        if (c.expected.isUndefined())
        {
            // Compares the type too: a stored 1.0 rewritten as the int 1 would have the same value
            // but would still be a write.
            EXPECT_TRUE (after.equalsWithSameType (before)) << after.toString();
        }
        else
        {
            // The type needs its own check, since the numeric one below would take 1.0 for 1.
            // Bools are expected as the ints 0 and 1.
            EXPECT_TRUE (after.hasSameTypeAs (c.expected)) << after.toString();
            // Leaves room for the last bits of single precision, yet is far below the thousandth
            // that decides whether a value is written.
            EXPECT_NEAR ((double) after, (double) c.expected, 2.0e-6);
        }
    }
}

TEST (CopyParameterState, ChangesOnlyTheParametersTheSourceHasAndAlwaysTheFiveProperties)
{
    // Only INPUT_ID also occurs in the source. The other two show that a parameter the source
    // lacks keeps its value.
    auto destination = stateWith ({ { "INPUT_ID", 1.0 }, { "OUTPUT_ID", 2.0 }, { "FEEDBACK_ID", 1 } });
    destination.setProperty (INP_SLIDER_ID, true, nullptr);
    destination.setProperty (AHE_ON_OFF_ID, true, nullptr);
    destination.setProperty (AHE_ID, 3.0, nullptr);
    destination.setProperty (SIDECHAIN_SET_ID, true, nullptr);
    destination.setProperty (AUDITION_ID, true, nullptr);
    // Not one of the five properties, so it has to come through the copy untouched.
    destination.setProperty (PLUGIN_HEIGHT_ID, 600.0, nullptr);

    auto source = stateWith ({ { "INPUT_ID", "-3.5" }, { "UNKNOWN_ID", "7" } });
    source.appendChild (juce::ValueTree ("OTHER"), nullptr);
    copyParameterState (destination, source, nullptr);

    EXPECT_EQ ((double) valueOf (destination, INPUT_ID), -3.5);
    EXPECT_EQ ((double) valueOf (destination, OUTPUT_ID), 2.0);
    EXPECT_EQ ((int) valueOf (destination, FEEDBACK_ID), 1);

    // A source without the five properties turns them off.
    for (const auto* key : { &INP_SLIDER_ID, &AHE_ON_OFF_ID, &SIDECHAIN_SET_ID, &AUDITION_ID })
    {
        EXPECT_TRUE (destination[*key].isBool()) << *key;
        EXPECT_FALSE ((bool) destination[*key]) << *key;
    }
    // The look-ahead time is the fifth property. It falls from 3.0 to 0.0 and stays a double,
    // while the four switches become bools.
    EXPECT_TRUE (destination[AHE_ID].isDouble());
    EXPECT_EQ ((double) destination[AHE_ID], 0.0);
    EXPECT_EQ ((double) destination[PLUGIN_HEIGHT_ID], 600.0);

    // An unknown id gets a child that carries only its id; other child types are not copied.
    ASSERT_EQ (destination.getNumChildren(), 4);
    const auto unknown = destination.getChild (3);
    EXPECT_EQ (unknown[idProperty].toString(), "UNKNOWN_ID");
    // The source's "7" has not come along; a value is written only for a known parameter.
    EXPECT_EQ (unknown.getNumProperties(), 1);
}

TEST (CopyParameterState, LeavesOutTheListenerOnlyForParameterValues)
{
    auto destination = stateWith ({ { "INPUT_ID", 1.0 } });
    auto source = stateWith ({ { "INPUT_ID", "2.0" } });
    source.setProperty (AHE_ON_OFF_ID, "1", nullptr);
    source.setProperty (AHE_ID, "0.5", nullptr);

    // Both listeners sit on the same tree, and only the address of `left` is passed for leaving
    // out. `other` therefore shows which writes really took place.
    RecordingListener left, other;
    destination.addListener (&left);
    destination.addListener (&other);
    copyParameterState (destination, source, &left);

    // Only changed values notify: INP_SLIDER_ID and the others were missing and are now false.
    const std::set<juce::String> five { INP_SLIDER_ID, AHE_ON_OFF_ID, AHE_ID, SIDECHAIN_SET_ID, AUDITION_ID };
    // INPUT_ID is absent although its value changed from 1.0 to 2.0. The five properties are
    // written without leaving anyone out, so `left` hears those.
    EXPECT_EQ (left.heard, five);
    auto all = five;
    all.insert (INPUT_ID);
    EXPECT_EQ (other.heard, all);
}

TEST (CopyParameterState, WritesWhatTheParameterStores)
{
    // Through state A: the tree must hold exactly what each parameter then holds, and clamp at
    // the parameter's own ends.
    QorWrenAudioProcessor p;
    auto& a = p.valueTreeState.state;

    for (const auto& entry : ParameterIDs::all)
    {
        SCOPED_TRACE (entry.id);
        auto* parameter = p.valueTreeState.getParameter (entry.id);
        const auto& range = parameter->getNormalisableRange();

        // Two values lie far outside the ranges tested here and must end at the limits. The third
        // lies inside at an odd fraction, for example 0.3123456 in a range from 0 to 1, so that it
        // usually falls between two steps and has to be snapped.
        for (const double v : { 1.0e6, -1.0e6, (double) range.start + 0.3123456 * (range.end - range.start) })
        {
            copyParameterState (a, stateWith ({ { entry.id, v } }), nullptr);
            const auto stored = (double) valueOf (a, entry.id);

            if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            {
                // Compared exactly, not within a tolerance. The write has already reached the
                // parameter through the tree's listener, so a snap done differently in the copy
                // than in the parameter shows up here.
                EXPECT_EQ (stored, (double) f->get());
            }
            else if (auto* b = dynamic_cast<juce::AudioParameterBool*> (parameter))
            {
                EXPECT_EQ (stored, b->get() ? 1.0 : 0.0);
            }
            else
            {
                auto* i = dynamic_cast<juce::AudioParameterInt*> (parameter);
                // Stops at a parameter that is neither float, bool nor int, so a new kind cannot
                // slip through unchecked.
                ASSERT_NE (i, nullptr);
                EXPECT_EQ (stored, (double) i->get());
            }

            // The ends as the parameter itself reaches them (snapping may move an end by a step).
            if (v > 1.0e5)
            {
                EXPECT_EQ (stored, (double) parameter->convertFrom0to1 (1.0f));
                EXPECT_NEAR (stored, (double) range.end, 1.0e-6);
            }
            else if (v < -1.0e5)
            {
                EXPECT_EQ (stored, (double) parameter->convertFrom0to1 (0.0f));
                EXPECT_NEAR (stored, (double) range.start, 1.0e-6);
            }
        }
    }
}

TEST (CopyFunctions, ReturnAtOnceForAnInvalidTree)
{
    // A default-constructed tree is invalid: it has no type and cannot hold anything.
    juce::ValueTree invalid;
    auto valid = stateWith ({ { "INPUT_ID", 1.0 } });
    const auto before = valid.toXmlString();

    // The three functions share one signature, so one loop covers them, with the invalid tree
    // first as source and then as destination.
    for (auto* copy : { &copyGuiState, &copyPresetState, &copyParameterState })
    {
        copy (valid, invalid, nullptr);
        copy (invalid, valid, nullptr);
        // Comparing the whole text also catches defaults. A copyGuiState that carried on without a
        // source would add entries such as the height 446.
        EXPECT_EQ (valid.toXmlString(), before);
        EXPECT_FALSE (invalid.isValid());
    }
}

//==============================================================================
TEST (AreParameterStatesEqual, ComparesThousandthsOfTheValuesAndTheSwitches)
{
    struct Case
    {
        const char* name;
        juce::var a, b;
        bool lookAheadTime; // compare as AHE_ID instead of a parameter value
        bool equal;
    };

    // Parameter values are cut to whole thousandths, so 0.0019 and 0.0011 both become 1, while
    // 0.002 becomes 2. The look-ahead time is rounded instead, with ties to the even number:
    // 0.0016 and 0.0024 become 2, and so do 0.0015 and 0.0025, but 0.0014 becomes 1.
    // copyParameterState rounds parameter values, so the two functions can judge the same pair
    // differently.
    const Case cases[] = {
        { "both truncate to 1", 0.0019, 0.0011, false, true },
        { "2 against 1", 0.002, 0.0019, false, false },
        { "text against number", "0.5", 0.5, false, true },
        { "nan reads as 0", "nan", 0.0, false, true },
        { "AHE 0.0004 and 0 round to 0", 0.0004, 0.0, true, true },
        { "AHE 0.0016 and 0.0024 round to 2", 0.0016, 0.0024, true, true },
        { "AHE ties go to the even 2", 0.0015, 0.0025, true, true },
        { "AHE 1 against 2", 0.0014, 0.0016, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // In the look-ahead rows both trees get the same parameter value, which leaves AHE_ID as
        // the only possible difference.
        auto a = stateWith ({ { "INPUT_ID", c.lookAheadTime ? juce::var (0.0) : c.a } });
        auto b = stateWith ({ { "INPUT_ID", c.lookAheadTime ? juce::var (0.0) : c.b } });
        if (c.lookAheadTime)
        {
            a.setProperty (AHE_ID, c.a, nullptr);
            b.setProperty (AHE_ID, c.b, nullptr);
        }
        EXPECT_EQ (areParameterStatesEqual (a, b), c.equal);
    }
}

TEST (AreParameterStatesEqual, LooksAtTheChildrenOfTheFirstTreeOnly)
{
    const auto a = stateWith ({ { "INPUT_ID", 0.0005 } });
    const auto b = stateWith ({ { "OUTPUT_ID", 12.0 } });

    // 0.0005 is cut to 0, which matches the INPUT_ID missing from `b`. The 12.0 in `b` is never
    // looked at, because `a` has no such child.
    EXPECT_TRUE (areParameterStatesEqual (a, b)) << "a missing child counts as 0";
    // With the arguments swapped, 12.0 meets a missing child that counts as 0. The order of the
    // arguments therefore matters to a caller.
    EXPECT_FALSE (areParameterStatesEqual (b, a));
}

TEST (AreParameterStatesEqual, ComparesTheFourSwitchesAsValues)
{
    auto a = stateWith ({});
    auto b = stateWith ({});
    a.setProperty (INP_SLIDER_ID, true, nullptr);
    b.setProperty (INP_SLIDER_ID, 1, nullptr);
    // A bool and an int with the same truth value count as equal, so a switch need not have the
    // same stored type on both sides.
    EXPECT_TRUE (areParameterStatesEqual (a, b));

    b.setProperty (INP_SLIDER_ID, false, nullptr);
    EXPECT_FALSE (areParameterStatesEqual (a, b));

    // The framework's comparison: a missing property in `a` differs from false in `b`.
    a.setProperty (INP_SLIDER_ID, false, nullptr);
    // INP_SLIDER_ID agrees again by now, so this one property decides the result.
    b.setProperty (AUDITION_ID, false, nullptr);
    EXPECT_FALSE (areParameterStatesEqual (a, b));
}

//==============================================================================
TEST (CopyGuiState, NarrowsToSinglePrecisionAndFillsInDefaults)
{
    // Holds two settings, both as text. The remaining ones have to come from the defaults.
    juce::ValueTree source (stateType);
    source.setProperty (MONITOR_SPEED_ID, "35.3", nullptr);
    source.setProperty (inpMonitorForSC, "1", nullptr);

    juce::ValueTree destination (stateType);
    copyGuiState (destination, source, nullptr);

    EXPECT_TRUE (destination[MONITOR_SPEED_ID].isDouble());
    // "35.3" goes through a float and back to double, which leaves exactly this number.
    EXPECT_EQ ((double) destination[MONITOR_SPEED_ID], 35.29999923706055);
    EXPECT_TRUE (destination[inpMonitorForSC].isBool());
    EXPECT_TRUE ((bool) destination[inpMonitorForSC]);
    EXPECT_EQ ((double) destination[EDITOR_SCALE_ID], 1.0);
    EXPECT_TRUE ((bool) destination[SHOW_GRAPH_ID]);
    EXPECT_EQ ((double) destination[fZoomID], -24.0);
    EXPECT_EQ ((double) destination[PLUGIN_HEIGHT_ID], 446.0);

    // Written in this order after whatever the destination had.
    const char* order[] = { "inpMonitorForSC", "EDITOR_SCALE_ID", "SHOW_GRAPH_ID", "MONITOR_SPEED_ID", "fZoomID", "PLUGIN_HEIGHT_ID" };
    // The instance mark is not among the six, because the source does not have it and it gets no
    // default.
    ASSERT_EQ (destination.getNumProperties(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (destination.getPropertyName (i).toString(), order[i]);
}

TEST (CopyGuiState, KeepsTheInstanceMarkWhenTheSourceLacksIt)
{
    juce::ValueTree destination (stateType);
    destination.setProperty (GUI_SETTING_FOR_INSTANCE_ID, true, nullptr);

    // An empty source resets the window settings to their defaults, but the mark has none and
    // stays true.
    copyGuiState (destination, juce::ValueTree (stateType), nullptr);
    EXPECT_TRUE ((bool) destination[GUI_SETTING_FOR_INSTANCE_ID]);

    // Once the source does carry the mark, it is taken over, with the text "0" turned into a real
    // false.
    juce::ValueTree source (stateType);
    source.setProperty (GUI_SETTING_FOR_INSTANCE_ID, "0", nullptr);
    copyGuiState (destination, source, nullptr);
    EXPECT_TRUE (destination[GUI_SETTING_FOR_INSTANCE_ID].isBool());
    EXPECT_FALSE ((bool) destination[GUI_SETTING_FOR_INSTANCE_ID]);
}

TEST (CopyGuiState, GivesTheDefaultForAWindowSettingTheEditorCouldNotUse)
{
    struct Case
    {
        const juce::String& key;
        juce::var value;
        double expected;
    };

    // A value outside its range gives the default, not the nearest limit: heights run from 223 to
    // 892, both included, and 222.9 gives 446. A zoom of -5.9 gives -24, and a speed of 100.5
    // gives 40. Text that is no number reads as 0. For the height that is out of range, so "tall"
    // gives 446, but a speed may be 0, so "slow" stays 0.
    const Case cases[] = {
        { PLUGIN_HEIGHT_ID, "223", 223.0 },
        { PLUGIN_HEIGHT_ID, "892", 892.0 },
        { PLUGIN_HEIGHT_ID, "222.9", 446.0 },
        { PLUGIN_HEIGHT_ID, "892.1", 446.0 },
        { PLUGIN_HEIGHT_ID, "1e300", 446.0 },
        { PLUGIN_HEIGHT_ID, "1e40099923712", 446.0 }, // an exponent beyond int: no overflow while reading
        { PLUGIN_HEIGHT_ID, "-500", 446.0 },
        { PLUGIN_HEIGHT_ID, "nan", 446.0 },
        { PLUGIN_HEIGHT_ID, "tall", 446.0 },
        { fZoomID, "-90", -90.0 },
        { fZoomID, "-5.9", -24.0 },
        { fZoomID, "-inf", -24.0 },
        { MONITOR_SPEED_ID, "100.5", 40.0 },
        { MONITOR_SPEED_ID, "slow", 0.0 },
        { MONITOR_SPEED_ID, "inf", 40.0 },
        { EDITOR_SCALE_ID, "nan", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key + " " + c.value.toString());
        juce::ValueTree source (stateType);
        source.setProperty (c.key, c.value, nullptr);
        // A new tree for each row, so that a value left by an earlier row cannot satisfy the
        // check.
        juce::ValueTree destination (stateType);
        copyGuiState (destination, source, nullptr);
        // Exact comparison works here because single precision holds each expected number without
        // loss.
        EXPECT_EQ ((double) destination[c.key], c.expected);
    }
}

TEST (CopyGuiAndPresetState, LeaveOutTheGivenListener)
{
    juce::ValueTree source (stateType);
    source.setProperty (PLUGIN_HEIGHT_ID, 600.0, nullptr);
    source.setProperty (PresetFile, "/presets/A.qrp", nullptr);

    juce::ValueTree destination (stateType);
    RecordingListener left, other;
    destination.addListener (&left);
    destination.addListener (&other);

    copyGuiState (destination, source, &left);
    copyPresetState (destination, source, &left);
    // Unlike copyParameterState, these two leave the listener out for all they write. The two
    // checks on `other` prove that the writes did happen.
    EXPECT_TRUE (left.heard.empty());
    EXPECT_EQ (other.heard.count (PLUGIN_HEIGHT_ID), 1u);
    EXPECT_EQ (other.heard.count (PresetFile), 1u);
}

TEST (CopyPresetState, CopiesTheBookkeepingWithDefaults)
{
    juce::ValueTree source (stateType);
    // The index arrives as text and has to end up as a double, the type the processor's own state
    // uses for it.
    source.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, "12", nullptr);
    // JUCE reads the word "yes" as true when it turns text into a bool.
    source.setProperty (IsPresetOutOfChooser, "yes", nullptr);

    juce::ValueTree destination (stateType);
    copyPresetState (destination, source, nullptr);
    EXPECT_TRUE ((bool) destination[IS_ALL_PRESET_VALUES_ID]);
    EXPECT_TRUE (destination[INDEX_OF_CHOOSEN_PRESET_ID].isDouble());
    EXPECT_EQ ((double) destination[INDEX_OF_CHOOSEN_PRESET_ID], 12.0);
    EXPECT_TRUE ((bool) destination[IsPresetOutOfChooser]);
    EXPECT_EQ (destination[PresetFile].toString(), "default");

    // Replaces an index of 12 copied before, which shows that nan gives 0 and does not leave the
    // old value standing.
    source.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, "nan", nullptr);
    copyPresetState (destination, source, nullptr);
    EXPECT_EQ ((double) destination[INDEX_OF_CHOOSEN_PRESET_ID], 0.0);
}

//==============================================================================
TEST (ParseStateXml, RefusesWhatTheFrameworksParserCannotTakeSafely)
{
    // A comment before the root and a CDATA section inside it are allowed. A DOCTYPE is refused
    // even when the element after it is well formed.
    EXPECT_NE (parseStateXml ("<?xml version=\"1.0\"?><!-- saved --><PARAMETERS><PARAM id=\"INPUT_ID\"/><![CDATA[x]]></PARAMETERS>"), nullptr);
    EXPECT_EQ (parseStateXml ("<!DOCTYPE PARAMETERS><PARAMETERS/>"), nullptr);
    EXPECT_EQ (parseStateXml ("not xml"), nullptr);
    EXPECT_EQ (parseStateXml ("<?"
                              "?><S _=\"\"><?"
                              "?>M"),
               nullptr)
        << "the parser would loop for ever";

    // `flat` puts 254 elements side by side on one level, while `deep` opens 256 inside one
    // another. The limit is on nesting, not on the number of elements.
    juce::String flat ("<PARAMETERS>"), deep ("<PARAMETERS>");
    for (int i = 0; i < 254; ++i)
        flat << "<PARAM/>";
    for (int i = 0; i < 256; ++i)
        deep << "<a>";
    flat << "</PARAMETERS>";
    EXPECT_NE (parseStateXml (flat), nullptr);
    EXPECT_EQ (parseStateXml (deep), nullptr);
}

TEST (ParseStateXml, ReadsMalformedUtf8AsReplacementCharacters)
{
    // Built from raw bytes, as a blob's text is: a stray 0xff, a cut sequence, a bad continuation.
    const char raw[] = "<P a=\"x\xff\" b=\"\xe2\x88\" c=\"\xc3(\" d=\"\xe2\x88\x9e\"/>";
    // Given as a start and an end so that the bytes are read as UTF-8; the plain const char*
    // constructor expects ASCII. The -1 leaves out the literal's closing null.
    const juce::String text (juce::CharPointer_UTF8 (raw), juce::CharPointer_UTF8 (raw + sizeof (raw) - 1));

    const auto xml = parseStateXml (text);
    ASSERT_NE (xml, nullptr);
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    EXPECT_EQ (xml->getStringAttribute ("a"), "x" + replacement);
    // Each byte of the cut sequence gives its own replacement character, so two bytes give two.
    EXPECT_EQ (xml->getStringAttribute ("b"), replacement + replacement);
    // Only the lead byte is replaced. The "(" after it is ordinary text and must not be swallowed.
    EXPECT_EQ (xml->getStringAttribute ("c"), replacement + "(");
    // A complete three-byte sequence has to pass unchanged.
    EXPECT_EQ (xml->getStringAttribute ("d"), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")));
}
