/*
 * Runs the built plug-in the way a host does and tests its identity, parameters, bus layouts,
 * state, sound and editor. main reads the bundle path and options into globals, points HOME at a
 * temporary folder, starts JUCE and runs the tests. The fixture then scans the bundle and creates
 * a new instance for each test, so parameter changes in one do not reach the next. The output
 * comparison works across two runs: one writes a reference file, another, perhaps on a different
 * platform, compares itself with it.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Loads the built bundle through JUCE's VST3 hosting and checks what a host sees.
namespace
{
    // Set by main before the tests start; a global because GoogleTest constructs the fixtures
    // itself and passes them no arguments.
    juce::String bundlePath;

    // --write-output=FILE saves the output for a fixed input, --compare-output=FILE compares it
    // with one saved before: a build for another platform must sound the same.
    juce::File outputToWrite, outputToCompare;

    // Compared letter for letter, so a spelling such as "ballance" has to match what the plug-in
    // reports. The index is the parameter's position and also selects its entry in
    // expectedDefaults.
    const char* const expectedNames[] = {
        "01. Input", "02. Output", "03. Feedback compression", "04. Threshold", "05. Ratio", "06. Knee",
        "07. Attack", "08. Release", "09. Auto Release", "10. Lock time", "11. Env/GR follower", "12. Diode",
        "13. SC filter freq.", "14. SC Filter type", "15. SC Filter on/off", "16. Left/Right <-> MID/SIDE",
        "17. Channel ballance", "18. Link channels", "19. Dry/Wet", "20. Master", "21. On/Off"
    };

    // Defaults in the plug-in's own units, as the default preset leaves them (the diode is -0.45 there).
    const float expectedDefaults[] = { 0.0f, 0.0f, 0.0f, -6.0f, 4.2144203f, 0.0f, 10.0f, 100.0f, 0.0f, 0.0f,
                                       1.0f, -0.45f, 15.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 1.0f };

    // A fatal failure in SetUp keeps the test body from running, so the tests use instance without
    // a null check. Members are destroyed in reverse order: the plug-in instance goes before the
    // format manager that made it, and instance must stay declared last.
    struct Host : public ::testing::Test
    {
        void SetUp() override
        {
            // The manager takes ownership of this format; the local one below serves only for the
            // scan.
            formats.addFormat (new juce::VST3PluginFormat());
            juce::OwnedArray<juce::PluginDescription> found;
            juce::VST3PluginFormat format;
            format.findAllTypesForFile (found, bundlePath);
            ASSERT_EQ (found.size(), 1) << "no plug-in found in " << bundlePath;
            // Copied, because found deletes its descriptions when SetUp returns.
            description = *found[0];

            juce::String error;
            instance = formats.createPluginInstance (description, 48000.0, 512, error);
            ASSERT_NE (instance, nullptr) << error;
        }

        juce::AudioPluginFormatManager formats;
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    // The wrapper adds its bypass parameter after ours.
    int ownParameterCount (juce::AudioPluginInstance& p)
    {
        int n = 0;
        for (auto* param : p.getParameters())
            if (! param->getName (100).equalsIgnoreCase ("Bypass"))
                ++n;
        return n;
    }
}

TEST_F (Host, SeesTheIdentityOfThePlugIn)
{
    EXPECT_EQ (description.name, "qorWren");
    EXPECT_EQ (description.manufacturerName, "Vorlund");
    EXPECT_EQ (description.version, "4.0");
    EXPECT_EQ (description.category, "Fx|Distortion|Dynamics|Mastering");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (Host, ListsTheParametersInOrderWithTheirDefaults)
{
    auto& params = instance->getParameters();
    // At least 21, as the wrapper's bypass may follow; this also guards the indexing in the loops
    // below. The exact count is checked without the bypass.
    ASSERT_GE (params.size(), 21);
    EXPECT_EQ (ownParameterCount (*instance), 21);

    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE (expectedNames[i]);
        EXPECT_EQ (params[i]->getName (100), expectedNames[i]);
    }

    // The host sees normalised values; compare via the parameters' own text where possible.
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE (expectedNames[i]);
        const auto text = params[i]->getCurrentValueAsText();
        // getFloatValue reads the leading number and ignores what follows, so "-6.0 dB" would give
        // -6. Switches show words and are mapped by hand.
        const float value = text == "On" ? 1.0f : (text == "Off" ? 0.0f : text.getFloatValue());
        // The tolerance allows for text rounded to two decimals: 4.21 is 0.0044 away from
        // 4.2144203 and passes, while 4.2 is 0.0144 away and fails.
        EXPECT_NEAR (value, expectedDefaults[i], 0.011f) << text;
    }
}

TEST_F (Host, AcceptsMonoAndStereoAndRefusesMismatchedLayouts)
{
    using CS = juce::AudioChannelSet;
    // The order of the input buses matters: the main input comes first, the side chain second.
    auto layoutFor = [] (CS in, CS out, CS side)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (side);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutFor (CS::stereo(), CS::stereo(), CS::disabled())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutFor (CS::stereo(), CS::stereo(), CS::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutFor (CS::mono(), CS::mono(), CS::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutFor (CS::mono(), CS::stereo(), CS::disabled())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutFor (CS::stereo(), CS::mono(), CS::disabled())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutFor (CS::create5point1(), CS::create5point1(), CS::disabled())));
}

TEST_F (Host, ReportsNoLatencyUntilLookAheadIsOn)
{
    // No parameter is touched first: a new instance at its defaults has to report 0 samples.
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    instance->releaseResources();
}

TEST_F (Host, ProcessesNoiseToFiniteOutputAtEveryRateAndBlockSize)
{
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int blockSize : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize));
            // One instance goes through all twelve combinations, so this also tests changing rate
            // and block size on a plug-in that has already run.
            instance->releaseResources();
            instance->prepareToPlay (rate, blockSize);

            // processBlock works in place, so the buffer needs room for whichever side has more
            // channels. Stereo in with a stereo side chain and stereo out would need 4.
            juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;
            bool finite = true;

            for (int block = 0; block < 10; ++block)
            {
                // Filled again for each block, since the previous call replaced the input with its
                // output.
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.5f * noise (random));

                instance->processBlock (buffer, midi);

                for (int c = 0; c < instance->getTotalNumOutputChannels(); ++c)
                    for (int i = 0; i < blockSize; ++i)
                        finite = finite && std::isfinite (buffer.getSample (c, i));
            }

            EXPECT_TRUE (finite);
        }
    }
}

TEST_F (Host, RestoresItsOwnState)
{
    auto* threshold = instance->getParameters()[3];
    threshold->setValueNotifyingHost (0.25f);

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 8u);

    // Moves the value away from the saved one; otherwise a setStateInformation that did nothing
    // would pass.
    threshold->setValueNotifyingHost (0.75f);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (threshold->getValue(), 0.25f, 1.0e-4f);
}

// The input is made from integers only, so that every platform feeds exactly the same samples.
TEST_F (Host, ProducesTheSameOutputForAFixedInputOnEveryPlatform)
{
    if (outputToWrite == juce::File() && outputToCompare == juce::File())
        GTEST_SKIP() << "needs --write-output=FILE or --compare-output=FILE";

    // 512 x 96 = 49152 samples per channel, a little over one second at 48 kHz.
    constexpr int blockSize = 512, numBlocks = 96;
    instance->releaseResources();
    instance->prepareToPlay (48000.0, blockSize);

    std::mt19937 random (98765);
    juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    const int outputs = instance->getTotalNumOutputChannels();
    std::vector<float> output;
    output.reserve ((size_t) (outputs * blockSize * numBlocks));

    // The level changes every 8 blocks, 4096 samples or about 85 ms: blocks 0 to 7 are loud, 8 to
    // 15 quiet, and so on.
    for (int block = 0; block < numBlocks; ++block)
    {
        // Loud and quiet passages, so that the detector attacks and releases.
        const float level = (block / 8) % 2 == 0 ? 0.9f : 0.05f;

        // The shift keeps 24 bits, which a float holds exactly: 12582912 / 8388608 - 1 = 0.5, and
        // 0.45 at the loud level. Samples are drawn channel by channel, so changing the loop
        // order, the seed or the channel count changes the input and makes saved references
        // useless. A standard distribution is avoided because its results may differ between
        // libraries.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, level * ((float) (int32_t) (random() >> 8) / 8388608.0f - 1.0f));

        instance->processBlock (buffer, midi);

        // Channels are stored one after another within a block, not interleaved. With two outputs,
        // index 1500 is block 1, channel 0, sample 476.
        for (int c = 0; c < outputs; ++c)
            output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    const auto bytes = output.size() * sizeof (float);

    if (outputToWrite != juce::File())
    {
        ASSERT_TRUE (outputToWrite.replaceWithData (output.data(), bytes)) << outputToWrite.getFullPathName();
    }

    if (outputToCompare != juce::File())
    {
        juce::MemoryBlock expected;
        ASSERT_TRUE (outputToCompare.loadFileAsData (expected)) << outputToCompare.getFullPathName();
        // Fatal, because the loop below reads as many reference samples as there are output
        // samples.
        ASSERT_EQ (expected.getSize(), bytes);

        // Maths libraries differ in their last bits, nothing more.
        auto* reference = static_cast<const float*> (expected.getData());
        float largest = 0.0f;
        size_t where = 0;

        for (size_t i = 0; i < output.size(); ++i)
        {
            // A NaN or infinite output sample counts as an infinite difference, which no later
            // finite one can replace, so the limit below fails.
            const float difference = std::isfinite (output[i]) ? std::abs (output[i] - reference[i]) : INFINITY;
            if (! (difference <= largest))
            {
                largest = difference;
                where = i;
            }
        }

        // 1.0e-5 is 100 dB below full scale.
        EXPECT_LE (largest, 1.0e-5f) << "at sample " << where << ": " << output[where] << " instead of " << reference[where];
    }
}

TEST_F (Host, OpensAndClosesItsEditor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // On the desktop the plug-in's view is attached to a native window, as in a host.
    editor->addToDesktop (0);
    // isShowing needs both the native window and visibility, so this comes before the checks.
    editor->setVisible (true);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_GT (editor->getWidth(), 100);
    EXPECT_GT (editor->getHeight(), 100);

    // The editor refers to its processor and must be deleted first; its destructor also clears the
    // processor's active editor.
    editor.reset();
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

// Returns 2 for a wrong command line, otherwise the GoogleTest result. InitGoogleTest has to run
// first: it removes its own flags from argv, which leaves the bundle path at argv[1].
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: qorWrenHostTest <path to qorWren.vst3>\n");
        return 2;
    }

    // A relative path is resolved against the working directory, while an absolute one is kept as
    // it is.
    bundlePath = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName();

    for (int i = 2; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (option.fromFirstOccurrenceOf ("=", false, false));

        if (option.startsWith ("--write-output="))
            outputToWrite = file;
        else if (option.startsWith ("--compare-output="))
            outputToCompare = file;
        else
        {
            std::fprintf (stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }

    // The plug-in writes presets and options under the user folder: keep that out of the real home.
    const auto home = juce::File::createTempFile ("qorWrenHostHome");
    // createTempFile only picks an unused name. The folder has to exist and HOME has to point at
    // it before the plug-in is loaded.
    home.createDirectory();
#if JUCE_WINDOWS
    // The user folders follow the profile, which a fresh Wine prefix gives every run.
#else
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
#endif

    // Declared outside the block so that JUCE has shut down before the temporary home is deleted,
    // and the result is still there to return.
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
