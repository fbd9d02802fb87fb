/*
 * Saves, damages and restores the processor's state through the calls a host makes, then checks
 * what ends up in state A, state B and the current undo snapshot. Helpers at the top turn a
 * processor into a blob, a blob into a tree and a tree into comparable maps or text, and the tests
 * combine them. A second group of helpers opens a fake editor whose listener records what a
 * restore lets it hear, on the same thread and on another. The last tests look at a new processor,
 * with and without a default preset file, which has to be on disk before the processor is
 * constructed.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "processor/EditorHooks.h"
#include "processor/OptionsFile.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetTestSupport.h"
#include "processor/StateCopy.h"

#include <mutex>
#include <set>
#include <thread>

namespace
{
    using namespace StateIDs;

    juce::MemoryBlock saveState (QorWrenAudioProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }

    void restoreState (QorWrenAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // Gives an invalid tree when the framework finds no XML in the blob, so callers check
    // isValid() before comparing. Values in the result are text, since they come from XML
    // attributes.
    juce::ValueTree treeOfBlob (const juce::MemoryBlock& blob)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    // Wraps any text in a correct header and terminator, so that a refusal can only come from the
    // text itself.
    juce::MemoryBlock blobOfText (const juce::String& text)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        // writeInt is little-endian, so this puts the bytes 56 43 32 21 in the blob, which read
        // "VC2!".
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        // The stream may have grown the block beyond what was written. Flushing trims it to the
        // real size, which must happen before the block is returned.
        out.flush();
        return blob;
    }

    // Reads the live value in the parameter's own units, not the tree's copy, which can lag behind
    // it. The id must exist, because the pointer is dereferenced unchecked.
    float parameterValue (QorWrenAudioProcessor& p, const juce::String& id)
    {
        return p.valueTreeState.getRawParameterValue (id)->load();
    }

    // Takes a value in the parameter's own units and normalises it, because the host-facing setter
    // expects 0 to 1.
    void setParameter (QorWrenAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Moves every parameter to `normalised` of its range and gives every state property a value
        of its own, so that a restore has to change each of them. */
    void changeEverything (QorWrenAudioProcessor& p, float normalised, bool flag)
    {
        // With flag false the position is mirrored: (0.37, true) sets 0.37 and (0.81, false) sets
        // 0.19. Two calls with opposite flags therefore also give each property below a different
        // value.
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (flag ? normalised : 1.0f - normalised);

        auto& a = p.valueTreeState.state;
        a.setProperty (INP_SLIDER_ID, flag, nullptr);
        a.setProperty (AHE_ON_OFF_ID, flag, nullptr);
        a.setProperty (AHE_ID, flag ? 1.25 : 2.5, nullptr);
        a.setProperty (SIDECHAIN_SET_ID, flag, nullptr);
        a.setProperty (AUDITION_ID, flag, nullptr);
        a.setProperty (fZoomID, flag ? -60.0 : -30.0, nullptr);
        a.setProperty (inpMonitorForSC, flag, nullptr);
        a.setProperty (MONITOR_SPEED_ID, flag ? 12.5 : 75.0, nullptr);
        a.setProperty (EDITOR_SCALE_ID, flag ? 2.0 : 3.0, nullptr);
        a.setProperty (SHOW_GRAPH_ID, ! flag, nullptr);
        a.setProperty (PLUGIN_HEIGHT_ID, flag ? 600.0 : 700.0, nullptr);
        a.setProperty (GUI_SETTING_FOR_INSTANCE_ID, flag, nullptr);
        a.setProperty (IS_ALL_PRESET_VALUES_ID, ! flag, nullptr);
        a.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, flag ? 7.0 : 9.0, nullptr);
        a.setProperty (IsPresetOutOfChooser, flag, nullptr);
        a.setProperty (PresetFile, flag ? "/presets/One.qrp" : "/presets/Two.qrp", nullptr);
    }

    /** Parameter values agree to a few float steps: a value read back from a tree is snapped
        through the parameter's normalised form again, which may move it by one step. */
    void expectValuesNear (const std::map<juce::String, double>& actual, const std::map<juce::String, double>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (const auto& [id, value] : expected)
        {
            ASSERT_EQ (actual.count (id), 1u) << id;
            // The tolerance is relative above magnitude 1 and absolute below it: -20 may be off by
            // 2.0e-5, 0.5 by 1.0e-6.
            EXPECT_NEAR (actual.at (id), value, 1.0e-6 * juce::jmax (1.0, std::abs (value))) << id;
        }
    }

    /** Every parameter value of `tree` as the number it stands for, by id. */
    std::map<juce::String, double> parameterValues (const juce::ValueTree& tree)
    {
        // The cast to double makes a tree parsed from XML, whose values are text, comparable with
        // a live tree holding numbers. If an id occurred twice, the later child would win.
        std::map<juce::String, double> values;
        for (const auto& child : tree)
            values[child["id"].toString()] = (double) child["value"];
        return values;
    }

    // Compares as text because a parsed tree holds strings where a live one holds bools and
    // doubles. A property missing from both trees counts as equal, since both sides read as empty.
    void expectPropertiesEqual (const juce::ValueTree& expected, const juce::ValueTree& actual,
                                std::initializer_list<const juce::String*> keys)
    {
        for (const auto* key : keys)
            EXPECT_EQ (actual.getProperty (*key).toString(), expected.getProperty (*key).toString()) << *key;
    }

    // The lists hold addresses, so building them does not read the strings while globals are still
    // being initialised. The three groups are separate because a restore treats them differently:
    // the snapshot does not take the window keys, and an open editor hears of the audio keys only.
    const std::initializer_list<const juce::String*> audioKeys {
        &INP_SLIDER_ID, &AHE_ON_OFF_ID, &AHE_ID, &SIDECHAIN_SET_ID, &AUDITION_ID
    };
    const std::initializer_list<const juce::String*> windowKeys {
        &inpMonitorForSC, &EDITOR_SCALE_ID, &SHOW_GRAPH_ID, &MONITOR_SPEED_ID, &fZoomID, &PLUGIN_HEIGHT_ID,
        &GUI_SETTING_FOR_INSTANCE_ID
    };
    const std::initializer_list<const juce::String*> presetKeys {
        &IS_ALL_PRESET_VALUES_ID, &INDEX_OF_CHOOSEN_PRESET_ID, &IsPresetOutOfChooser, &PresetFile
    };

    /** The three trees a restore writes, as text, to show that a refused blob changed nothing. */
    juce::String allStates (QorWrenAudioProcessor& p)
    {
        return p.valueTreeState.state.toXmlString() + p.stateB.toXmlString()
               + p.undoHistory.getCurrentSnapshot().toXmlString();
    }

    // The parts are joined as they stand, with no separator added here.
    juce::File defaultPresetFile()
    {
        return juce::File (getSpecialLocationPath (juce::File::userApplicationDataDirectory, Paths::optionsFolder)
                           + Paths::defaultPresetFileName);
    }
}

//==============================================================================
TEST (HostState, RestoreGivesBackTheSavedStateInABAndTheCurrentSnapshot)
{
    QorWrenAudioProcessor p;
    changeEverything (p, 0.37f, true);
    const auto blob = saveState (p);
    const auto saved = treeOfBlob (blob);
    ASSERT_TRUE (saved.isValid());

    // Moves everything away from the saved values, so that the checks below cannot pass on
    // leftovers.
    changeEverything (p, 0.81f, false);
    // A restore must not switch the side on show; this is checked again at the end.
    p.showingB = true;
    const auto snapshotBefore = p.undoHistory.getCurrentSnapshot();
    restoreState (p, blob);

    const auto& a = p.valueTreeState.state;
    expectPropertiesEqual (saved, a, audioKeys);
    expectPropertiesEqual (saved, a, windowKeys);
    expectPropertiesEqual (saved, a, presetKeys);
    expectValuesNear (parameterValues (a), parameterValues (saved));
    // Asks the parameter objects themselves, so a restore that replaced only the tree would fail
    // here.
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), parameterValues (saved)[ranged->paramID], 1.0e-4)
            << ranged->paramID;
    }

    expectPropertiesEqual (a, p.stateB, audioKeys);
    expectPropertiesEqual (a, p.stateB, windowKeys);
    expectPropertiesEqual (a, p.stateB, presetKeys);
    // Exact equality is right here, as B is compared with A after the restore and not with values
    // read back from text.
    EXPECT_EQ (parameterValues (p.stateB), parameterValues (a));

    // The snapshot takes the parameters and the preset bookkeeping, not the window settings.
    const auto snapshot = p.undoHistory.getCurrentSnapshot();
    expectPropertiesEqual (saved, snapshot, audioKeys);
    expectPropertiesEqual (saved, snapshot, presetKeys);
    expectPropertiesEqual (snapshotBefore, snapshot, windowKeys);
    expectValuesNear (parameterValues (snapshot), parameterValues (saved));

    EXPECT_TRUE (p.showingB);
    // The restore rewrites the current snapshot and does not add an undo step.
    EXPECT_EQ (p.undoHistory.getNumSnapshots(), 1);
}

TEST (HostState, BlobIsTheFrameworksXmlWrapperOfStateA)
{
    QorWrenAudioProcessor p;
    const auto blob = saveState (p);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());

    // Nine bytes is the wrapper alone: four of magic, four of length and one terminating zero.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length field counts the text only, without header or terminator: a blob of 1009 bytes
    // would hold 1000 here.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // Guards the bytes a fresh instance saves into a project: property order, value texts and
    // the framework's wrapper. Regenerate with QORWREN_REGENERATE_GOLDEN=1.
    expectMatchesGolden (blob, "fresh-state.blob");
}

TEST (HostState, SaveRightAfterAutomationHoldsTheNewValue)
{
    QorWrenAudioProcessor p;
    setParameter (p, ParameterIDs::THRESHOLD_ID, -20.0f);

    // The value tree normally picks up parameter changes on a timer, and no message loop runs
    // between the change and the save. The save itself has to bring the pending value in.
    const auto saved = treeOfBlob (saveState (p));
    EXPECT_EQ (parameterValues (saved)[ParameterIDs::THRESHOLD_ID], -20.0);
}

TEST (HostState, RestoreRightAfterAutomationSetsTheSavedValue)
{
    QorWrenAudioProcessor p;
    const auto blob = saveState (p);
    setParameter (p, ParameterIDs::THRESHOLD_ID, -20.0f);

    // The change to -20 may still be waiting to reach the tree. It must not come through
    // afterwards and overwrite the restored -6, the value of a new processor.
    restoreState (p, blob);
    EXPECT_EQ (parameterValue (p, ParameterIDs::THRESHOLD_ID), -6.0f);
}

TEST (HostState, RefusedBlobsChangeNothing)
{
    QorWrenAudioProcessor other;
    changeEverything (other, 0.37f, true);
    const auto good = saveState (other);
    const auto goodText = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);

    const auto withBytes = [&good] (std::initializer_list<std::pair<int, juce::uint8>> changes)
    {
        // Works on a fresh copy each time, so a case carries only its own damage.
        auto blob = good;
        for (const auto& [index, value] : changes)
            blob[(size_t) index] = (char) value;
        return blob;
    };

    // Well formed, so only the depth refuses it.
    juce::String deep ("<PARAMETERS>");
    for (int i = 0; i < 300; ++i)
        deep << "<a>";
    for (int i = 0; i < 300; ++i)
        deep << "</a>";
    deep << "</PARAMETERS>";

    // The header cases go wrong before any text is parsed, while the blobOfText cases have a
    // correct header. Length bytes are little-endian, so index 7 is the highest and 0x80 there
    // makes the length negative as a signed int. Replacing the root name changes the opening and
    // closing tags alike, which keeps the XML well formed. The document type case drops the XML
    // declaration and defines an entity that refers to itself.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "8 bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong fourth magic byte", withBytes ({ { 3, 0x22 } }) },
        { "length 0", withBytes ({ { 4, 0 }, { 5, 0 }, { 6, 0 }, { 7, 0 } }) },
        { "length 0x80000000", withBytes ({ { 4, 0 }, { 5, 0 }, { 6, 0 }, { 7, 0x80 } }) },
        { "root SavedParams", blobOfText (goodText.replace ("PARAMETERS", "SavedParams")) },
        { "root parameters", blobOfText (goodText.replace ("PARAMETERS", "parameters")) },
        { "no element", blobOfText ("not a state") },
        { "document type declaration",
          blobOfText ("<!DOCTYPE PARAMETERS [<!ENTITY a \"&a;\">]>" + goodText.fromFirstOccurrenceOf ("?>", false, false)) },
        { "nested 300 deep", blobOfText (deep) },
    };

    QorWrenAudioProcessor p;
    // This processor has default values and the blobs derive from a changed one, so a blob
    // accepted by mistake would show up as a difference.
    const auto before = allStates (p);

    for (const auto& [name, blob] : cases)
    {
        SCOPED_TRACE (name);
        restoreState (p, blob);
        EXPECT_EQ (allStates (p), before);
    }

    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (allStates (p), before);

    // Counter-check: without it, a restore that ignored every blob would pass all the cases above.
    restoreState (p, good);
    EXPECT_NE (allStates (p), before) << "the unchanged blob is accepted";
}

TEST (HostState, TextIsCutAtTheEndOfTheDataAndStillParsed)
{
    QorWrenAudioProcessor other;
    setParameter (other, ParameterIDs::THRESHOLD_ID, -33.0f);
    const auto good = saveState (other);

    // The length field claims more than there is, the terminating zero is gone, and in the
    // second case the text ends inside a multi-byte character.
    auto cut = juce::MemoryBlock (good.getData(), good.getSize() - 1);
    // Together with the next line this makes the little-endian length 0x7fffffff, the largest
    // positive int, far beyond the data present.
    cut[4] = cut[5] = cut[6] = (char) 0xff;
    cut[7] = 0x7f;
    auto cutInCharacter = cut;
    // 0xE2 opens a three-byte UTF-8 character and the third byte is missing. The two bytes follow
    // the closing root tag, so the XML element itself is complete.
    cutInCharacter.append ("\xe2\x88", 2);

    for (const auto* blob : { &cut, &cutInCharacter })
    {
        QorWrenAudioProcessor p;
        restoreState (p, *blob);
        EXPECT_EQ (parameterValue (p, ParameterIDs::THRESHOLD_ID), -33.0f);
    }
}

//==============================================================================
namespace
{
    /** Records which properties and parameter values it hears of, and on which thread. */
    struct RecordingListener final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            // A restore may notify from another thread than the one that calls take(), so both
            // lock the set.
            const std::lock_guard<std::mutex> lock (mutex);
            // A change in a parameter's child tree is recorded under the parameter's id, because
            // the property name there would not tell which parameter moved.
            heard.insert (tree.hasType (paramType) ? tree[idProperty].toString() : key.toString());
        }

        std::set<juce::String> take()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Hands over what was heard and leaves the set empty, so the next call reports only
            // later changes.
            return std::exchange (heard, {});
        }

        std::mutex mutex;
        std::set<juce::String> heard;
    };

    // Stands in for the real editor with the two registrations that matter here: the processor
    // learns which listener belongs to the editor, and the same listener is attached to the state
    // tree. The hooks do nothing.
    class FakeEditor final : public juce::AudioProcessorEditor,
                             public ProcessorEditorHooks
    {
    public:
        FakeEditor (QorWrenAudioProcessor& p, juce::ValueTree s) : juce::AudioProcessorEditor (p), owner (p), state (s)
        {
            // The framework expects an editor to have a size by the time createEditor returns.
            setSize (100, 100);
            owner.setEditorStateListener (&listener);
            state.addListener (&listener);
        }

        ~FakeEditor() override
        {
            // Both registrations are undone while the listener still exists, so neither the
            // processor nor the tree keeps a dangling pointer.
            owner.setEditorStateListener (nullptr);
            state.removeListener (&listener);
        }

        void addControls() override {}
        void attachControls() override {}
        void installValueTexts() override {}
        void layOutControls() override {}
        void startAutoReleaseTimer (int) override {}

        RecordingListener listener;

    private:
        QorWrenAudioProcessor& owner;
        // Listeners belong to one ValueTree object and not to the data it shares with others. This
        // copy must therefore live as long as the editor, and removal must go through it.
        juce::ValueTree state;
    };

    struct ProcessorWithFakeEditor final : QorWrenAudioProcessor
    {
        juce::AudioProcessorEditor* createEditor() override { return new FakeEditor (*this, valueTreeState.state); }
    };

    /** Opens the fake editor and closes it the way a format adapter does. */
    struct OpenEditor
    {
        // The processor remembers the editor as its active one, but this object owns it and has to
        // delete it.
        explicit OpenEditor (ProcessorWithFakeEditor& p)
            : processor (p), editor (dynamic_cast<FakeEditor*> (p.createEditorIfNeeded())) {}

        ~OpenEditor()
        {
            // The processor must drop its pointer to the editor before the editor is destroyed.
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }

        ProcessorWithFakeEditor& processor;
        std::unique_ptr<FakeEditor> editor;
    };
}

TEST (HostState, RestoreOnTheMessageThreadLeavesOutTheEditorsListenerExceptForTheFiveProperties)
{
    QorWrenAudioProcessor other;
    changeEverything (other, 0.37f, true);
    const auto blob = saveState (other);

    ProcessorWithFakeEditor p;
    // Declared after the processor, so it is destroyed first; the editor's destructor still calls
    // into the processor.
    OpenEditor open (p);
    auto& listener = open.editor->listener;

    restoreState (p, blob);
    // The blob also differs in parameters and window settings, so their absence from the set shows
    // that the listener was left out. The next check shows that the parameter values did arrive.
    EXPECT_EQ (listener.take(), (std::set<juce::String> { INP_SLIDER_ID, AHE_ON_OFF_ID, AHE_ID, SIDECHAIN_SET_ID, AUDITION_ID }));
    EXPECT_EQ (parameterValue (p, ParameterIDs::THRESHOLD_ID), parameterValue (other, ParameterIDs::THRESHOLD_ID));
}

TEST (HostStateCrossThread, RestoreOnAnotherThreadAlsoLeavesOutTheEditorsListenerExceptForTheFiveProperties)
{
    QorWrenAudioProcessor other;
    changeEverything (other, 0.37f, true);
    const auto blob = saveState (other);

    ProcessorWithFakeEditor p;
    OpenEditor open (p);
    auto& listener = open.editor->listener;

    std::thread host ([&] { restoreState (p, blob); });
    // This thread is blocked until the restore ends, so the restore cannot rely on messages being
    // handled here. Joining first also means that take() sees everything the restore sent.
    host.join();

    EXPECT_EQ (listener.take(), (std::set<juce::String> { INP_SLIDER_ID, AHE_ON_OFF_ID, AHE_ID, SIDECHAIN_SET_ID, AUDITION_ID }));
    EXPECT_EQ (parameterValue (p, ParameterIDs::THRESHOLD_ID), parameterValue (other, ParameterIDs::THRESHOLD_ID));
}

//==============================================================================
TEST (HostState, FreshProcessorHoldsTheBuiltInDefaultInABAndTheOnlySnapshot)
{
    QorWrenAudioProcessor p;
    const auto& a = p.valueTreeState.state;

    EXPECT_EQ (parameterValue (p, ParameterIDs::DIODE_ID), -0.45f);
    // The tree holds the float widened to double, which is not the same number as the double
    // literal -0.45. The monitor speed below is likewise 35.3 as a float.
    EXPECT_EQ ((double) a.getChildWithProperty (idProperty, ParameterIDs::DIODE_ID)[valueProperty], (double) -0.45f);
    EXPECT_EQ (parameterValue (p, ParameterIDs::THRESHOLD_ID), -6.0f);
    EXPECT_TRUE (a[MONITOR_SPEED_ID].isDouble());
    EXPECT_EQ ((double) a[MONITOR_SPEED_ID], 35.29999923706055);
    EXPECT_TRUE (a[EDITOR_SCALE_ID].isDouble());
    EXPECT_TRUE (a[INDEX_OF_CHOOSEN_PRESET_ID].isDouble());
    // This property is absent from a new instance, so the comparison of window keys below reads it
    // as empty.
    EXPECT_FALSE (a.hasProperty (GUI_SETTING_FOR_INSTANCE_ID));

    // The copy adds the height after the properties the constructor made.
    ASSERT_EQ (a.getNumProperties(), 15);
    // Positions matter because properties are written as XML attributes in this order, which the
    // saved bytes depend on.
    EXPECT_EQ (a.getPropertyName (13).toString(), PresetFile);
    EXPECT_EQ (a.getPropertyName (14).toString(), PLUGIN_HEIGHT_ID);
    EXPECT_EQ ((double) a[PLUGIN_HEIGHT_ID], 446.0);

    ASSERT_EQ (p.undoHistory.getNumSnapshots(), 1);
    ASSERT_EQ (p.undoHistory.getNumPresetNames(), 1);
    EXPECT_TRUE (p.undoHistory.getCurrentPresetName().isEmpty());

    for (const auto& tree : { p.stateB, p.undoHistory.getCurrentSnapshot() })
    {
        EXPECT_TRUE (areParameterStatesEqual (a, tree));
        EXPECT_EQ (parameterValues (tree), parameterValues (a));
        // In a new processor the snapshot also agrees on the window settings, whereas a later
        // restore leaves those in the snapshot alone.
        expectPropertiesEqual (a, tree, windowKeys);
        expectPropertiesEqual (a, tree, presetKeys);
    }
}

// Puts a default preset where the processor looks for it and deletes it after each test. A file
// left behind would change the starting values of every processor constructed later.
class DefaultPresetFile : public ::testing::Test
{
protected:
    void TearDown() override { defaultPresetFile().deleteFile(); }

    static void write (const juce::String& text)
    {
        const auto file = defaultPresetFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }
};

TEST_F (DefaultPresetFile, IsLoadedWhateverItsRootAndKeepsTheParametersItLacks)
{
    write ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
           "<SavedParams AHE_ON_OFF_ID=\"1\" PLUGIN_HEIGHT_ID=\"100000.0\" MONITOR_SPEED_ID=\"60.0\">\r\n"
           "  <PARAM id=\"THRESHOLD_ID\" value=\"-20.0\"/>\r\n"
           "  <PARAM id=\"DIODE_ID\" value=\"-0.9\"/>\r\n"
           "</SavedParams>\r\n");

    // Constructed only after the file is written, since the preset is loaded during construction.
    // The SavedParams root is accepted here, although a host restore refuses it.
    QorWrenAudioProcessor p;
    EXPECT_EQ (parameterValue (p, ParameterIDs::THRESHOLD_ID), -20.0f);
    EXPECT_EQ (parameterValue (p, ParameterIDs::DIODE_ID), -0.9f);
    // The file does not mention this parameter or the next, so they keep their built-in values.
    EXPECT_EQ (parameterValue (p, ParameterIDs::FEEDBACK_ID), 0.0f);
    EXPECT_EQ (parameterValue (p, ParameterIDs::MASTER_ID), 0.0f);
    EXPECT_EQ ((bool) p.valueTreeState.state[AHE_ON_OFF_ID], true);
    EXPECT_EQ ((double) p.valueTreeState.state[MONITOR_SPEED_ID], 60.0);
    EXPECT_EQ ((double) p.valueTreeState.state[PLUGIN_HEIGHT_ID], 446.0) << "an unusable height is refused";
    EXPECT_TRUE (areParameterStatesEqual (p.valueTreeState.state, p.stateB));
}

TEST_F (DefaultPresetFile, ThatDoesNotParseGivesTheBuiltInDefault)
{
    write ("<SavedParams <PARAM id=");

    QorWrenAudioProcessor p;
    // The same values as in a new processor without a preset file, so nothing of the broken text
    // was taken over.
    EXPECT_EQ (parameterValue (p, ParameterIDs::DIODE_ID), -0.45f);
    EXPECT_EQ ((double) p.valueTreeState.state[MONITOR_SPEED_ID], 35.29999923706055);
}
