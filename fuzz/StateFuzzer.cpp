// Feeds arbitrary bytes to the host-state restore, as a damaged or hostile project would.
// A finding is a crash, a sanitizer report, a hang, a leak or a broken invariant below
// (which aborts).

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "invariant broken: %s\n", what);
            std::abort();
        }
    }

    bool isFiniteNumber (const juce::var& v)
    {
        return ! (v.isDouble() || v.isInt() || v.isInt64()) || std::isfinite ((double) v);
    }

    void requireWithin (const juce::ValueTree& state, const juce::String& key, double low, double high)
    {
        const auto v = (double) state[key];
        require (low <= v && v <= high, key.toRawUTF8());
    }

    /** What a restore may never leave behind: a non-finite parameter or stored number, or a
        window setting the editor cannot use. */
    void requireSound (QorWrenAudioProcessor& p)
    {
        for (auto* parameter : p.getParameters())
        {
            const auto v = parameter->getValue();
            require (std::isfinite (v) && 0.0f <= v && v <= 1.0f, "parameter value");
        }

        for (const auto& tree : { p.valueTreeState.state, p.stateB, p.undoHistory.getCurrentSnapshot() })
        {
            for (int i = 0; i < tree.getNumProperties(); ++i)
                require (isFiniteNumber (tree[tree.getPropertyName (i)]), "state property");
            for (const auto& child : tree)
                require (isFiniteNumber (child[StateIDs::valueProperty]), "stored parameter value");
        }

        for (const auto& tree : { p.valueTreeState.state, p.stateB })
        {
            requireWithin (tree, StateIDs::PLUGIN_HEIGHT_ID, 223.0, 892.0);
            requireWithin (tree, StateIDs::fZoomID, -90.0, -6.0);
            requireWithin (tree, StateIDs::MONITOR_SPEED_ID, 0.0, 100.0);
        }
    }

    /** A saved state restores to within the thousandth the copies compare by. */
    void requireRoundTrip (QorWrenAudioProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);

        QorWrenAudioProcessor q;
        q.setStateInformation (blob.getData(), (int) blob.getSize());

        for (auto* parameter : p.getParameters())
        {
            auto* original = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            auto* restored = q.valueTreeState.getParameter (original->paramID);
            const auto a = original->convertFrom0to1 (original->getValue());
            const auto b = restored->convertFrom0to1 (restored->getValue());
            require (std::abs (a - b) <= 0.0011f, "round trip");
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor reads and writes presets and options under the user folder: give the run a
    // fresh one, removed at exit.
    struct TemporaryHome
    {
        TemporaryHome()
        {
            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~TemporaryHome() { folder.deleteRecursively(); }

        juce::File folder = juce::File::createTempFile ("qorWrenFuzzHome");
    };

    static TemporaryHome home;

    // Never shut down: the framework's own statics made during the run would be gone before
    // a static runtime's destructor. Reachable through this pointer, so not reported as a leak.
    static auto* runtime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (runtime);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    QorWrenAudioProcessor p;
    p.setStateInformation (data, (int) size);
    requireSound (p);
    requireRoundTrip (p);
    return 0;
}
