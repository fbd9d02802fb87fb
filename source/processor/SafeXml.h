#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses the XML text of a host blob, a preset file or the options file into its root element, or null.
    Refuses what no state or preset holds and the framework's parser cannot take safely:
    a document type declaration (its entities may expand without end), a processing
    instruction after the first element (the parser can loop for ever on one) and more than
    256 element openings (the parser recurses once per level of nesting). */
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

/** Reads and parses an XML file the user's machine holds (options file, presets), or null when
    it is missing, larger than `maxBytes` or does not parse safely. Any thread. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes = 1 << 20);

/** The number at the start of untrusted text, read as the framework reads it ("nan" and "inf"
    included), except that an exponent too long for the framework's int is cut to one that reads
    as the same infinity or zero. Any thread. */
double readLeadingNumber (const juce::String& text);
