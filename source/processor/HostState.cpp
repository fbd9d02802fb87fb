#include "PluginProcessor.h"

#include "processor/Constants.h"
#include "processor/FactoryPresets.h"
#include "processor/OptionsFile.h"
#include "processor/StateCopy.h"
#include "processor/SafeXml.h"

#include <cstring>

namespace
{
    constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!", the framework's XML-in-binary mark

    /** The XML element of a host blob, or null. Accepts only a block longer than 8 bytes with
        the magic and a length that is positive as a signed number, and takes min (length,
        size - 8) bytes of UTF-8 text. */
    std::unique_ptr<juce::XmlElement> readBlob (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);
        if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (length <= 0)
            return {};

        // Decode from a terminated copy: the decoder reads past the last byte of a truncated
        // multi-byte character, which for a short blob lies outside the host's buffer.
        const auto numTextBytes = (size_t) juce::jmin (length, sizeInBytes - 8);
        juce::HeapBlock<char> text (numTextBytes + 1, true);
        std::memcpy (text.get(), bytes + 8, numTextBytes);

        return parseStateXml (juce::String (juce::CharPointer_UTF8 (text.get()),
                                            juce::CharPointer_UTF8 (text.get() + numTextBytes)));
    }
}

void QorWrenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes the parameters into the tree first: the tree otherwise follows them
    // only on a timer, and a save right after automation would keep the old values.
    if (const auto xml = valueTreeState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QorWrenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readBlob (data, sizeInBytes);

    // Case-sensitive: a preset file's root ("SavedParams") or a differently cased type is refused.
    if (xml == nullptr || xml->getTagName() != StateIDs::stateType.toString())
        return;

    const auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    // The editor's own listener is left out of the value changes, on whatever thread the host
    // restores: the editor registered it with the processor, so no editor lookup is needed.
    auto* const editorListener = getEditorStateListener();

    // The copies skip values that round to the tree's; the tree must hold what the parameters
    // hold now, or a restore right after automation would keep the automated values.
    valueTreeState.copyState();

    auto& stateA = valueTreeState.state;
    copyGuiState (stateA, restored, editorListener);
    copyPresetState (stateA, restored, editorListener);
    copyParameterState (stateA, restored, editorListener);

    copyGuiState (stateB, restored, nullptr);
    copyPresetState (stateB, restored, nullptr);
    copyParameterState (stateB, restored, nullptr);

    undoHistory.updateCurrentSnapshot ([&restored] (juce::ValueTree& snapshot)
    {
        copyParameterState (snapshot, restored, nullptr);
        copyPresetState (snapshot, restored, nullptr);
    });
}

void QorWrenAudioProcessor::loadDefaultPreset()
{
    const juce::File file (getSpecialLocationPath (juce::File::userApplicationDataDirectory, Paths::optionsFolder)
                           + Paths::defaultPresetFileName);

    auto xml = parseXmlFile (file);
    if (xml == nullptr)
        xml = parseStateXml (getBuiltInDefaultPresetText());

    // Whatever the root element is called: the built-in text is a factory preset.
    const auto preset = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();

    auto& stateA = valueTreeState.state;
    copyGuiState (stateA, preset, nullptr);
    copyPresetState (stateA, preset, nullptr);
    copyParameterState (stateA, preset, nullptr);

    copyParameterState (stateB, stateA, nullptr);
    copyGuiState (stateB, stateA, nullptr);
    copyPresetState (stateB, stateA, nullptr);

    undoHistory.pushState (stateA.createCopy());
    undoHistory.pushPresetName ({});
    undoManager.addChangeListener (&undoHistory);
}
