/*
 * Checks the plug-in processor as a host meets it: its fixed answers, its buses, what
 * prepareToPlay hands to the engine, the latency it reports, the state properties it starts with
 * and the life of its editor. Each test builds its own processor, so nothing carries over from one
 * to the next. Values that no public call shows are read from the engine core through engineOf.
 * The test for repeated preparing depends on order: it lowers a set of change flags, prepares
 * again and then looks at which flags came back up.
 */
#include <gtest/gtest.h>

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "support/EngineTestAccess.h"

namespace
{
    using CS = juce::AudioChannelSet;

    // The side-chain goes in as the second input bus, matching the order in which the processor
    // declares its buses. A disabled side-chain still takes its place in the list, so the layout
    // has two inputs in every case.
    juce::AudioProcessor::BusesLayout makeLayout (CS in, CS out, CS side)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.inputBuses.add (side);
        layout.outputBuses.add (out);
        return layout;
    }

    // Passes no undo manager, so the write leaves nothing to undo. Tree listeners still hear it
    // during the call, which lets a test check the processor's reaction on the next line.
    void setStateProperty (QorWrenAudioProcessor& p, const juce::String& key, const juce::var& value)
    {
        p.valueTreeState.state.setProperty (key, value, nullptr);
    }

    EngineCore& engineOf (QorWrenAudioProcessor& p) { return EngineTestAccess::internals (p.engine); }

    // Lowers the same ten flags that allRateFlagsRaised reads. Keep the two lists alike: a flag
    // missing here would stay up from an earlier prepare and hide that the next one did not raise
    // it.
    void clearRateFlags (EngineCore& e)
    {
        for (auto* flag : { &e.detectorSettingsChanged, &e.followerChanged, &e.attackChanged, &e.releaseChanged,
                            &e.holdChanged, &e.diodeChanged, &e.autoReleaseChanged, &e.filterChanged,
                            &e.lookAheadChanged, &e.parametersChanged })
            flag->store (false);
    }

    // Only reads the flags, so it can be called again without changing what a later check sees.
    // One lowered flag is enough for false.
    bool allRateFlagsRaised (const EngineCore& e)
    {
        for (auto* flag : { &e.detectorSettingsChanged, &e.followerChanged, &e.attackChanged, &e.releaseChanged,
                            &e.holdChanged, &e.diodeChanged, &e.autoReleaseChanged, &e.filterChanged,
                            &e.lookAheadChanged, &e.parametersChanged })
            if (! flag->load())
                return false;
        return true;
    }
}

TEST (Processor, OverridesAnswerLikeAPlainEffect)
{
    QorWrenAudioProcessor p;
    EXPECT_EQ (p.getName(), "qorWren");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (Processor, DeclaresItsThreeBuses)
{
    QorWrenAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), CS::stereo());
    EXPECT_EQ (p.getBus (true, 1)->getDefaultLayout(), CS::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabledByDefault());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
}

TEST (Processor, AcceptsMatchingMonoOrStereoMainBusesWithAnySideChain)
{
    QorWrenAudioProcessor p;
    struct Case
    {
        CS in, out, side;
        bool accepted;
    };
    // Main input and output must be the same set, and only mono or stereo will do. That is why 5.1
    // is refused although both sides match, and stereo into a disabled output is refused too. The
    // side-chain's width need not follow the main bus.
    const Case cases[] = {
        { CS::mono(), CS::mono(), CS::disabled(), true },
        { CS::stereo(), CS::stereo(), CS::disabled(), true },
        { CS::mono(), CS::mono(), CS::mono(), true },
        { CS::mono(), CS::mono(), CS::stereo(), true },
        { CS::stereo(), CS::stereo(), CS::mono(), true },
        { CS::stereo(), CS::stereo(), CS::stereo(), true },
        { CS::mono(), CS::stereo(), CS::disabled(), false },
        { CS::stereo(), CS::mono(), CS::disabled(), false },
        { CS::create5point1(), CS::create5point1(), CS::disabled(), false },
        { CS::stereo(), CS::disabled(), CS::disabled(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription() + ", side " + c.side.getDescription());
        EXPECT_EQ (p.checkBusesLayoutSupported (makeLayout (c.in, c.out, c.side)), c.accepted);
    }
}

TEST (Processor, PrepareSetsTheLookAheadLengthForTheRate)
{
    // Each length is a fifth of a second in samples, for example 44100 * 0.2 = 8820.
    const std::pair<double, int> cases[] = { { 44100.0, 8820 }, { 48000.0, 9600 }, { 96000.0, 19200 } };
    for (const auto& [rate, length] : cases)
    {
        SCOPED_TRACE (rate);
        QorWrenAudioProcessor p;
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (engineOf (p).delayLength.load(), length);
        EXPECT_EQ (p.preparedSampleRate, juce::roundToInt (rate));
        EXPECT_EQ (p.preparedBlockSize, 512);
        EXPECT_EQ (p.mainChannelCount.load(), 2);
        EXPECT_EQ (engineOf (p).processedChannels, 2);
        // The delay length is set by now, yet no latency is reported because the look-ahead switch
        // has not been turned on.
        EXPECT_EQ (p.getLatencySamples(), 0);
    }
}

TEST (Processor, ReportsTheLookAheadLatencyOnlyOnceItIsKnown)
{
    QorWrenAudioProcessor p;
    setStateProperty (p, StateIDs::AHE_ON_OFF_ID, true);
    EXPECT_EQ (p.getLatencySamples(), 0); // not prepared: the length is still 0

    // The switch was written before the length was known and is not written again, so
    // prepareToPlay itself has to bring the reported latency up to date.
    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 8820);

    p.prepareToPlay (96000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 19200);

    // No prepare follows, so the write to the state alone must take the latency back to 0.
    setStateProperty (p, StateIDs::AHE_ON_OFF_ID, false);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (Processor, RepeatedPrepareChangesNothingButARateChangeRaisesEverySetting)
{
    QorWrenAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (allRateFlagsRaised (engineOf (p)));

    // The first prepare left the flags up. Without lowering them here, the two checks after the
    // repeated prepare could not pass.
    clearRateFlags (engineOf (p));
    p.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (engineOf (p).detectorSettingsChanged.load());
    EXPECT_FALSE (engineOf (p).filterChanged.load());

    // The block size stays at 512, so the raised flags can only come from the new rate.
    p.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (allRateFlagsRaised (engineOf (p)));
}

TEST (Processor, PreparesAgainWhenTheMainBusTurnsMono)
{
    QorWrenAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    ASSERT_EQ (p.mainChannelCount.load(), 2);

    ASSERT_TRUE (p.setBusesLayout (makeLayout (CS::mono(), CS::mono(), CS::disabled())));
    // Rate and block size are the same as before. The channel count must therefore count as a
    // change by itself, or the engine would go on with two channels.
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.mainChannelCount.load(), 1);
    EXPECT_EQ (engineOf (p).processedChannels, 1);
    EXPECT_EQ (engineOf (p).outputChannels, 1);
}

TEST (Processor, StateAHoldsItsPropertiesInOrderWithTheirTypes)
{
    QorWrenAudioProcessor p;
    const auto& state = p.valueTreeState.state;
    using namespace StateIDs;

    enum class T
    {
        boolean,
        number,
        text
    };
    const std::pair<juce::String, T> expected[] = {
        { INP_SLIDER_ID, T::boolean },
        { AHE_ON_OFF_ID, T::boolean },
        { AHE_ID, T::number },
        { SIDECHAIN_SET_ID, T::boolean },
        { AUDITION_ID, T::boolean },
        { fZoomID, T::number },
        { inpMonitorForSC, T::boolean },
        { MONITOR_SPEED_ID, T::number },
        { EDITOR_SCALE_ID, T::number },
        { SHOW_GRAPH_ID, T::boolean },
        { IS_ALL_PRESET_VALUES_ID, T::boolean },
        { INDEX_OF_CHOOSEN_PRESET_ID, T::number },
        { IsPresetOutOfChooser, T::boolean },
        { PresetFile, T::text },
        { PLUGIN_HEIGHT_ID, T::number },
    };

    // Stops the test on a wrong count, because the loop below indexes `expected` by the state's
    // own property count.
    ASSERT_EQ (state.getNumProperties(), (int) std::size (expected));
    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto& [key, type] = expected[i];
        SCOPED_TRACE (key);
        EXPECT_EQ (state.getPropertyName (i).toString(), key);
        const auto& v = state[state.getPropertyName (i)];
        switch (type)
        {
            case T::boolean: EXPECT_TRUE (v.isBool()); break;
            // An int in the tree fails here: isDouble is true only for a var that really holds a
            // double, so even the preset index must be stored as one.
            case T::number: EXPECT_TRUE (v.isDouble()); break;
            case T::text: EXPECT_TRUE (v.isString()); break;
        }
    }

    // 35.3f widened to double is not the same number as 35.3, so the expected value has to take
    // the same way through float.
    EXPECT_EQ ((double) state[MONITOR_SPEED_ID], (double) 35.3f);
    EXPECT_EQ ((double) state[PLUGIN_HEIGHT_ID], 446.0);
    EXPECT_EQ (state[PresetFile].toString(), "default");
    EXPECT_FALSE (state.hasProperty (GUI_SETTING_FOR_INSTANCE_ID));
}

TEST (Processor, CreatesAnEditorThatTheHostOwns)
{
    QorWrenAudioProcessor p;
    // The pointer plays the host, which owns the editor and deletes it. The processor keeps only a
    // note of the active editor, which the editor's destruction must clear.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (p.getActiveEditor(), editor.get());
    EXPECT_GT (editor->getWidth(), 0);
    editor.reset();
    EXPECT_EQ (p.getActiveEditor(), nullptr);
}
