#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <random>

// Loads the built bundle through JUCE's VST3 hosting and checks what a host sees.
namespace
{
    juce::String bundlePath;

    const char* const expectedNames[] = {
        "01. Input", "02. Output", "03. Feedback compression", "04. Threshold", "05. Ratio", "06. Knee",
        "07. Attack", "08. Release", "09. Auto Release", "10. Lock time", "11. Env/GR follower", "12. Diode",
        "13. SC filter freq.", "14. SC Filter type", "15. SC Filter on/off", "16. Left/Right <-> MID/SIDE",
        "17. Channel ballance", "18. Link channels", "19. Dry/Wet", "20. Master", "21. On/Off"
    };

    // Defaults in the plug-in's own units, as the default preset leaves them (the diode is -0.45 there).
    const float expectedDefaults[] = { 0.0f, 0.0f, 0.0f, -6.0f, 4.2144203f, 0.0f, 10.0f, 100.0f, 0.0f, 0.0f,
                                       1.0f, -0.45f, 15.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 1.0f };

    struct Host : public ::testing::Test
    {
        void SetUp() override
        {
            formats.addFormat (new juce::VST3PluginFormat());
            juce::OwnedArray<juce::PluginDescription> found;
            juce::VST3PluginFormat format;
            format.findAllTypesForFile (found, bundlePath);
            ASSERT_EQ (found.size(), 1) << "no plug-in found in " << bundlePath;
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
        const float value = text == "On" ? 1.0f : (text == "Off" ? 0.0f : text.getFloatValue());
        EXPECT_NEAR (value, expectedDefaults[i], 0.011f) << text;
    }
}

TEST_F (Host, AcceptsMonoAndStereoAndRefusesMismatchedLayouts)
{
    using CS = juce::AudioChannelSet;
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
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    instance->releaseResources();
}

TEST_F (Host, ProcessesNoiseToFiniteOutputAtEveryRateAndBlockSize)
{
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int blockSize : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize));
            instance->releaseResources();
            instance->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;
            bool finite = true;

            for (int block = 0; block < 10; ++block)
            {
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

    threshold->setValueNotifyingHost (0.75f);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (threshold->getValue(), 0.25f, 1.0e-4f);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: qorWrenHostTest <path to qorWren.vst3>\n");
        return 2;
    }

    bundlePath = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName();

    // The plug-in writes presets and options under the user folder: keep that out of the real home.
    const auto home = juce::File::createTempFile ("qorWrenHostHome");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
