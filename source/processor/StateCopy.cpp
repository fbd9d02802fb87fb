#include "StateCopy.h"

#include "Constants.h"
#include "ParameterLayout.h"
#include "SafeXml.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace
{
    using Range = juce::NormalisableRange<float>;

    //==============================================================================
    // Readers of untrusted values. The framework's own conversions turn "nan" and "inf" into
    // non-finite numbers and overflow on long digit strings; these never do.

    /** A number as the framework reads it, text through the reader whose exponent cannot
        overflow; may be non-finite. */
    double readRaw (const juce::var& v) { return v.isString() ? readLeadingNumber (v.toString()) : (double) v; }

    /** A number; text reads as the framework reads it, anything not finite as 0. */
    double readNumber (const juce::var& v)
    {
        const auto d = readRaw (v);
        return std::isfinite (d) ? d : 0.0;
    }

    /** A number narrowed to single precision; what does not fit reads as 0. */
    float readSingle (const juce::var& v)
    {
        const auto f = (float) readNumber (v);
        return std::isfinite (f) ? f : 0.0f;
    }

    /** The leading integer of a text ("12abc" 12, "1.9" 1, "x" 0), saturated far outside any
        range it is clamped to. */
    int leadingInteger (const juce::String& text)
    {
        auto s = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *s == '-';
        if (negative)
            ++s;

        constexpr juce::int64 limit = 1000000000;
        juce::int64 v = 0;
        for (auto c = *s; c >= '0' && c <= '9'; c = *++s)
            v = juce::jmin (limit, v * 10 + (c - '0'));

        return (int) (negative ? -v : v);
    }

    /** An integer: text by its leading integer, numbers truncated toward zero. */
    int readInteger (const juce::var& v)
    {
        if (v.isString())
            return leadingInteger (v.toString());

        return (int) juce::jlimit (-1.0e9, 1.0e9, readNumber (v));
    }

    /** A truth value: text is true for a non-zero leading integer, "true" or "yes". */
    bool readTruth (const juce::var& v)
    {
        if (v.isBool())
            return (bool) v;

        if (v.isString())
        {
            const auto text = v.toString().trim();
            return leadingInteger (text) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
        }

        return readNumber (v) != 0.0;
    }

    /** A window setting: its default when missing, not finite or outside [low, high]. */
    float readWindowSetting (const juce::ValueTree& tree, const juce::Identifier& key,
                             float defaultValue, float low, float high)
    {
        const auto* v = tree.getPropertyPointer (key);
        if (v == nullptr)
            return defaultValue;

        const auto d = readRaw (*v);
        if (! std::isfinite (d))
            return defaultValue;

        const auto f = (float) d;
        return (std::isfinite (f) && low <= f && f <= high) ? f : defaultValue;
    }

    /** Rounds to the nearest integer with ties to even (the default rounding mode), in float. */
    float thousandthsRounded (float v) { return std::nearbyint (1000.0f * v); }
    float thousandthsTruncated (float v) { return std::trunc (1000.0f * v); }

    /** The children of a tree by their "id" text; the first child wins when ids repeat. */
    class ChildrenById
    {
    public:
        explicit ChildrenById (const juce::ValueTree& tree)
        {
            children.reserve ((size_t) tree.getNumChildren());
            for (const auto& child : tree)
                add (child);
        }

        void add (const juce::ValueTree& child)
        {
            children.emplace (child.getProperty (StateIDs::idProperty).toString(), child);
        }

        juce::ValueTree find (const juce::String& id) const
        {
            const auto it = children.find (id);
            return it != children.end() ? it->second : juce::ValueTree();
        }

    private:
        std::unordered_map<juce::String, juce::ValueTree> children;
    };

    void setExcluding (juce::ValueTree& tree, juce::ValueTree::Listener* listener,
                       const juce::Identifier& key, const juce::var& value)
    {
        tree.setPropertyExcludingListener (listener, key, value, nullptr);
    }

    /** The value a parameter stores for `value` read from a tree, or void when it rounds to the
        same as `previous` (the destination's value, void when missing). */
    juce::var newParameterValue (const ParameterDefinition& p, const juce::var& value, const juce::var* previous)
    {
        if (p.kind != ParameterDefinition::Kind::floating)
        {
            const int x = juce::jlimit ((int) p.start, (int) p.end, readInteger (value));
            const int y = previous != nullptr ? readInteger (*previous) : -1000000;
            return x == y ? juce::var() : juce::var (x);
        }

        const auto range = p.range();
        const auto x = (float) juce::jlimit ((double) range.start, (double) range.end, readNumber (value));

        // A missing or unreadable old value never matches, so the parameter is always set then.
        float y = -1000000.0f;
        if (previous != nullptr)
        {
            const auto d = readRaw (*previous);
            if (std::isfinite (d) && std::isfinite ((float) d))
                y = (float) d;
        }

        if (thousandthsRounded (x) == thousandthsRounded (y))
            return {};

        // Snap the way the parameter stores a value, so the tree and the parameter agree.
        const Range r = range;
        auto snapped = r.snapToLegalValue (x);
        snapped = juce::jlimit (0.0f, 1.0f, r.convertTo0to1 (snapped));
        snapped = r.convertFrom0to1 (snapped);
        snapped = r.snapToLegalValue (snapped);
        return (double) snapped;
    }
}

//==============================================================================
void copyGuiState (juce::ValueTree& destination, const juce::ValueTree& source,
                   juce::ValueTree::Listener* listenerToExclude)
{
    using namespace StateIDs;
    if (! destination.isValid() || ! source.isValid())
        return;

    const auto monitorSource = readTruth (source.getProperty (inpMonitorForSC, false));
    const auto editorScale = readWindowSetting (source, EDITOR_SCALE_ID, 1.0f,
                                                std::numeric_limits<float>::lowest(),
                                                std::numeric_limits<float>::max());
    const auto showGraph = readTruth (source.getProperty (SHOW_GRAPH_ID, true));
    const auto monitorSpeed = readWindowSetting (source, MONITOR_SPEED_ID, 40.0f, 0.0f, 100.0f);
    const auto zoom = readWindowSetting (source, fZoomID, -24.0f, -90.0f, -6.0f);
    const auto height = readWindowSetting (source, PLUGIN_HEIGHT_ID, 446.0f, 223.0f, 892.0f);

    if (const auto* mark = source.getPropertyPointer (GUI_SETTING_FOR_INSTANCE_ID))
        setExcluding (destination, listenerToExclude, GUI_SETTING_FOR_INSTANCE_ID, readTruth (*mark));

    setExcluding (destination, listenerToExclude, inpMonitorForSC, monitorSource);
    setExcluding (destination, listenerToExclude, EDITOR_SCALE_ID, (double) editorScale);
    setExcluding (destination, listenerToExclude, SHOW_GRAPH_ID, showGraph);
    setExcluding (destination, listenerToExclude, MONITOR_SPEED_ID, (double) monitorSpeed);
    setExcluding (destination, listenerToExclude, fZoomID, (double) zoom);
    setExcluding (destination, listenerToExclude, PLUGIN_HEIGHT_ID, (double) height);
}

void copyPresetState (juce::ValueTree& destination, const juce::ValueTree& source,
                      juce::ValueTree::Listener* listenerToExclude)
{
    using namespace StateIDs;
    if (! destination.isValid() || ! source.isValid())
        return;

    const auto allValues = readTruth (source.getProperty (IS_ALL_PRESET_VALUES_ID, true));
    const auto index = readSingle (source.getProperty (INDEX_OF_CHOOSEN_PRESET_ID, 1));
    const auto outOfChooser = readTruth (source.getProperty (IsPresetOutOfChooser, false));
    const auto file = source.getProperty (PresetFile, defaultPresetName).toString();

    setExcluding (destination, listenerToExclude, IS_ALL_PRESET_VALUES_ID, allValues);
    setExcluding (destination, listenerToExclude, INDEX_OF_CHOOSEN_PRESET_ID, (double) index);
    setExcluding (destination, listenerToExclude, IsPresetOutOfChooser, outOfChooser);
    setExcluding (destination, listenerToExclude, PresetFile, file);
}

void copyParameterState (juce::ValueTree& destination, const juce::ValueTree& source,
                         juce::ValueTree::Listener* listenerToExclude)
{
    using namespace StateIDs;
    if (! destination.isValid() || ! source.isValid())
        return;

    const auto sideKeyInput = readTruth (source.getProperty (INP_SLIDER_ID, false));
    const auto lookAheadOn = readTruth (source.getProperty (AHE_ON_OFF_ID, false));
    const auto lookAheadTime = readSingle (source.getProperty (AHE_ID, 0.0));
    const auto sideChain = readTruth (source.getProperty (SIDECHAIN_SET_ID, false));
    const auto audition = readTruth (source.getProperty (AUDITION_ID, false));

    // Every listener hears these: the processor's own pass them on to the engine.
    destination.setProperty (INP_SLIDER_ID, sideKeyInput, nullptr);
    destination.setProperty (AHE_ON_OFF_ID, lookAheadOn, nullptr);
    destination.setProperty (AHE_ID, (double) lookAheadTime, nullptr);
    destination.setProperty (SIDECHAIN_SET_ID, sideChain, nullptr);
    destination.setProperty (AUDITION_ID, audition, nullptr);

    // Looked up by id once, so a tree with many children costs no quadratic search.
    ChildrenById destinationChildren (destination);

    for (int i = 0; i < source.getNumChildren(); ++i)
    {
        const auto sourceChild = source.getChild (i);
        if (! sourceChild.hasType (paramType))
            continue;

        const auto id = sourceChild.getProperty (idProperty).toString();
        auto child = destinationChildren.find (id);

        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idProperty, id, nullptr);
            destination.appendChild (child, nullptr);
            destinationChildren.add (child);
        }

        const auto* parameter = findParameterDefinition (id);
        if (parameter == nullptr)
            continue;

        const auto value = sourceChild.getProperty (valueProperty, 0);
        const auto newValue = newParameterValue (*parameter, value, child.getPropertyPointer (valueProperty));

        if (! newValue.isVoid())
            child.setPropertyExcludingListener (listenerToExclude, valueProperty, newValue, nullptr);
    }
}

bool areParameterStatesEqual (const juce::ValueTree& a, const juce::ValueTree& b)
{
    using namespace StateIDs;

    for (const auto* key : { &INP_SLIDER_ID, &AHE_ON_OFF_ID, &SIDECHAIN_SET_ID, &AUDITION_ID })
        if (a.getProperty (*key) != b.getProperty (*key))
            return false;

    if (thousandthsRounded (readSingle (a.getProperty (AHE_ID))) != thousandthsRounded (readSingle (b.getProperty (AHE_ID))))
        return false;

    const ChildrenById bChildren (b);

    for (const auto& child : a)
    {
        const auto other = bChildren.find (child.getProperty (idProperty).toString());
        const auto valueA = readSingle (child.getProperty (valueProperty));
        const auto valueB = other.isValid() ? readSingle (other.getProperty (valueProperty)) : 0.0f;

        if (thousandthsTruncated (valueA) != thousandthsTruncated (valueB))
            return false;
    }

    return true;
}
