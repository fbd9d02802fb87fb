#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

/** Points HOME at a fresh empty folder for one test and restores it afterwards, so that the
    options file and the preset folder start missing and nothing leaks between tests. */
class FreshHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;

        home = juce::File::createTempFile ("qorWrenTestHome");
        ASSERT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (previousHome.isNotEmpty())
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    /** The user application-data folder JUCE resolves under the fresh HOME. */
    juce::File appData() const { return home.getChildFile (".config"); }

    juce::File home;

private:
    juce::String previousHome;
};

/** Compares `bytes` with the golden file `name` under tests/processor/golden. With
    QORWREN_REGENERATE_GOLDEN=1 the golden file is rewritten from `bytes` instead. */
inline void expectMatchesGolden (const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto golden = juce::File (QORWREN_TEST_DATA_DIR).getChildFile ("processor/golden").getChildFile (name);
    const char* regenerate = std::getenv ("QORWREN_REGENERATE_GOLDEN");

    if (regenerate != nullptr && juce::String (regenerate) == "1")
    {
        ASSERT_TRUE (golden.getParentDirectory().createDirectory());
        ASSERT_TRUE (golden.replaceWithData (bytes.getData(), bytes.getSize()));
        std::cout << "regenerated " << golden.getFullPathName() << std::endl;
        return;
    }

    juce::MemoryBlock expected;
    ASSERT_TRUE (golden.loadFileAsData (expected)) << "missing golden file " << golden.getFullPathName();
    EXPECT_TRUE (expected == bytes) << name << " differs from its golden file; got:\n"
                                    << bytes.toString();
}

/** True when every line of `text` ends with CR LF and no CR stands alone. */
inline bool usesCrLfOnly (const juce::String& text)
{
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
        if (text[i] == '\r' && text[i + 1] != '\n')
            return false;
    }
    return text.endsWith ("\r\n");
}

/** The standard XML header followed by one empty line, as every written file starts. */
inline const char* const xmlHeaderAndBlankLine = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
