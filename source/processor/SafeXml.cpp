#include "SafeXml.h"

#include <cctype>
#include <cstring>

//==============================================================================
namespace
{
    /** The number of continuation bytes a well-formed sequence starting with `lead` has, or -1. */
    int continuationBytesAfter (unsigned char lead)
    {
        if (lead < 0x80)
            return 0;
        if (lead >= 0xc2 && lead <= 0xdf)
            return 1;
        if (lead >= 0xe0 && lead <= 0xef)
            return 2;
        if (lead >= 0xf0 && lead <= 0xf4)
            return 3;
        return -1;
    }

    /** `text` with every byte that does not belong to a well-formed UTF-8 sequence replaced by
        U+FFFD. The framework's parser steps over a malformed sequence by its first byte alone
        and can run past the end of the text. */
    juce::String withWellFormedUtf8 (const juce::String& text)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
        const auto size = std::strlen (text.toRawUTF8());

        // The length of the well-formed sequence at i, or 0.
        const auto sequenceAt = [&] (size_t i)
        {
            const auto extra = continuationBytesAfter (bytes[i]);
            if (extra < 0 || i + (size_t) extra >= size)
                return 0;
            for (int k = 1; k <= extra; ++k)
                if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                    return 0;
            return extra + 1;
        };

        bool wellFormed = true;
        for (size_t i = 0; i < size && wellFormed;)
        {
            const auto length = sequenceAt (i);
            wellFormed = length > 0;
            i += (size_t) length;
        }

        if (wellFormed)
            return text;

        juce::MemoryOutputStream out;
        for (size_t i = 0; i < size;)
        {
            if (const auto length = sequenceAt (i); length > 0)
            {
                out.write (bytes + i, (size_t) length);
                i += (size_t) length;
            }
            else
            {
                out.write ("\xef\xbf\xbd", 3);
                ++i;
            }
        }

        return out.toUTF8();
    }
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& source)
{
    const auto text = withWellFormedUtf8 (source);

    // Every element starts with a "<", so their count bounds the parser's depth. Entities can
    // only add elements through a document type declaration, which no state or preset has.
    constexpr int maxElements = 256;

    const auto* s = text.toRawUTF8();
    int openings = 0;
    bool inElements = false;

    for (; *s != 0; ++s)
    {
        // The parser reads past the end of the text on a character reference without digits
        // and ";" (such as a trailing "&#x"): accept only complete ones.
        if (*s == '&' && s[1] == '#')
        {
            const bool hex = s[2] == 'x';
            auto* d = s + (hex ? 3 : 2);
            const auto* first = d;
            while (hex ? std::isxdigit ((unsigned char) *d) != 0
                       : (*d >= '0' && *d <= '9'))
                ++d;
            if (d == first || *d != ';')
                return {};
            continue;
        }

        if (*s != '<')
            continue;

        if (s[1] == '!' && std::strncmp (s + 2, "--", 2) != 0 && std::strncmp (s + 2, "[CDATA[", 7) != 0)
            return {};

        // The parser loops for ever on a processing instruction followed by text inside an
        // element; the writer puts one only in front of the root element.
        if (s[1] == '?' && inElements)
            return {};

        if (s[1] != '?' && s[1] != '!')
            inElements = true;

        if (++openings > maxElements)
            return {};
    }

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;

    return parseStateXml (file.loadFileAsString());
}

//==============================================================================
namespace
{
    /** The text with an exponent of more than eight significant digits cut to 99999999, which
        reads as the same infinity or zero: the framework's reader accumulates the exponent in an
        int and overflows on longer ones. Other text is returned as it is. */
    juce::String withBoundedExponent (const juce::String& text)
    {
        auto s = text.getCharPointer().findEndOfWhitespace();
        if (*s == '-' || *s == '+')
            ++s;

        while (s.isDigit() || *s == '.')
            ++s;

        if (*s != 'e' && *s != 'E')
            return text;

        ++s;
        if (*s == '-' || *s == '+')
            ++s;

        while (*s == '0')
            ++s;

        const auto digitsStart = s;
        while (s.isDigit())
            ++s;

        constexpr int maxExponentDigits = 8;
        if (s - digitsStart <= maxExponentDigits)
            return text;

        const auto head = juce::String (text.getCharPointer(), digitsStart);
        return head + "99999999" + juce::String (s);
    }
}

double readLeadingNumber (const juce::String& text)
{
    return withBoundedExponent (text).getDoubleValue();
}
