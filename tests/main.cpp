#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

// The processor reads and writes presets and options under the user folder: every run of the
// suite gets a fresh one, so tests never touch the real user's files or each other's leftovers.
int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("qorWrenHome");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
