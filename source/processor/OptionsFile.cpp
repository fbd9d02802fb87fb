#include "OptionsFile.h"

#include "Constants.h"
#include "SafeXml.h"

#include <cmath>
#include <mutex>

namespace
{
    constexpr float defaultPluginHeight = 446.0f;
    constexpr bool defaultGraphOpened = true;
    constexpr float defaultGraphZoom = -24.0f;
    constexpr float defaultMonitorSpeed = 40.0f;
    constexpr bool defaultMonitorsSource = false;
    constexpr bool defaultPresetsExist = false;
    constexpr bool defaultHelpState = true;

    // Two threads of one process changing different options would otherwise each read the old
    // file and the later write would drop the earlier one's change.
    std::mutex& optionsWriteMutex()
    {
        static std::mutex m;
        return m;
    }

    // The leading number of the attribute, accepted only inside [low, high]; written so that a
    // NaN fails the test as well.
    float readRangedFloat (const juce::XmlElement& e, const juce::String& key, float low, float high, float fallback)
    {
        if (! e.hasAttribute (key))
            return fallback;

        const double v = readLeadingNumber (e.getStringAttribute (key));
        return (v >= (double) low && v <= (double) high) ? (float) v : fallback;
    }

    void writeElement (const juce::XmlElement& e, const juce::File& file)
    {
        // The default format: standard header, an empty line, wrapping after 60, CR LF. The
        // framework writes a temporary file and moves it over the target, so readers never see
        // half a file.
        e.writeTo (file, juce::XmlElement::TextFormat());
    }
}

juce::String getSpecialLocationPath (juce::File::SpecialLocationType location, const juce::String& relativePath)
{
    auto path = juce::File::getSpecialLocation (location).getFullPathName();

    if (! path.endsWith (Paths::separator))
        path += Paths::separator;

    return path + relativePath;
}

juce::String getOptionsFilePath()
{
    return getSpecialLocationPath (juce::File::userApplicationDataDirectory, Paths::optionsFolder) + Paths::optionsFileName;
}

juce::String getDefaultPresetFolderPath()
{
    return getSpecialLocationPath (juce::File::userApplicationDataDirectory, Paths::presetFolder);
}

void writeOptionsFile (const float* pluginHeight,
                       const bool* graphOpened,
                       const float* graphZoom,
                       const float* monitorSpeed,
                       const bool* monitorsSource,
                       const juce::String* presetDirPath,
                       const juce::String* defaultPresetFile,
                       const bool* presetsExist,
                       const bool* helpState)
{
    const std::lock_guard<std::mutex> lock (optionsWriteMutex());

    const juce::File file (getOptionsFilePath());
    std::unique_ptr<juce::XmlElement> element;

    if (file.existsAsFile())
    {
        element = parseXmlFile (file);
        if (element != nullptr && ! element->hasTagName (OptionIDs::rootTag))
            element.reset();
    }
    else if (! file.getParentDirectory().createDirectory())
    {
        return;
    }

    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> (OptionIDs::rootTag);

    // setAttribute changes a present attribute in place and appends a new one.
    if (pluginHeight != nullptr)
        element->setAttribute (OptionIDs::pluginHeight, (double) *pluginHeight);
    if (graphOpened != nullptr)
        element->setAttribute (OptionIDs::graphOpened, *graphOpened ? 1 : 0);
    if (graphZoom != nullptr)
        element->setAttribute (OptionIDs::graphZoom, (double) *graphZoom);
    if (monitorSpeed != nullptr)
        element->setAttribute (OptionIDs::monitorSpeed, (double) *monitorSpeed);
    if (monitorsSource != nullptr)
        element->setAttribute (OptionIDs::monitorsSource, *monitorsSource ? 1 : 0);
    if (presetDirPath != nullptr)
        element->setAttribute (OptionIDs::presetDirPath, *presetDirPath);
    if (defaultPresetFile != nullptr)
        element->setAttribute (OptionIDs::defaultPresetFile, *defaultPresetFile);
    if (presetsExist != nullptr)
        element->setAttribute (OptionIDs::presetsExist, *presetsExist ? 1 : 0);
    if (helpState != nullptr)
        element->setAttribute (OptionIDs::helpState, *helpState ? 1 : 0);

    writeElement (*element, file);
}

void readOptionsFile (float* pluginHeight,
                      bool* graphOpened,
                      float* graphZoom,
                      float* monitorSpeed,
                      bool* monitorsSource,
                      juce::String* presetDirPath,
                      juce::String* defaultPresetFile,
                      bool* presetsExist,
                      bool* helpState)
{
    const juce::File file (getOptionsFilePath());

    // The root element's name is not compared: any element's attributes are taken.
    const auto parsed = parseXmlFile (file);

    const juce::XmlElement empty (OptionIDs::rootTag);
    const auto& e = parsed != nullptr ? *parsed : empty;

    if (pluginHeight != nullptr)
        *pluginHeight = readRangedFloat (e, OptionIDs::pluginHeight, 223.0f, 892.0f, defaultPluginHeight);
    if (graphOpened != nullptr)
        *graphOpened = e.getBoolAttribute (OptionIDs::graphOpened, defaultGraphOpened);
    if (graphZoom != nullptr)
        *graphZoom = readRangedFloat (e, OptionIDs::graphZoom, -90.0f, -6.0f, defaultGraphZoom);
    if (monitorSpeed != nullptr)
        *monitorSpeed = readRangedFloat (e, OptionIDs::monitorSpeed, 0.0f, 100.0f, defaultMonitorSpeed);
    if (monitorsSource != nullptr)
        *monitorsSource = e.getBoolAttribute (OptionIDs::monitorsSource, defaultMonitorsSource);
    if (presetDirPath != nullptr)
        *presetDirPath = e.getStringAttribute (OptionIDs::presetDirPath, getDefaultPresetFolderPath());
    if (defaultPresetFile != nullptr)
        *defaultPresetFile = e.getStringAttribute (OptionIDs::defaultPresetFile, {});
    if (presetsExist != nullptr)
        *presetsExist = e.getBoolAttribute (OptionIDs::presetsExist, defaultPresetsExist);
    if (helpState != nullptr)
        *helpState = e.getBoolAttribute (OptionIDs::helpState, defaultHelpState);
}

void writeXmlTextToFile (const juce::String& xmlText, const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return;

    // Parse before touching the disk: text that does not parse must not leave an empty file.
    const auto element = juce::parseXML (xmlText);
    if (element == nullptr)
        return;

    const juce::File file (path);
    if (! file.getParentDirectory().createDirectory())
        return;

    writeElement (*element, file);
}
