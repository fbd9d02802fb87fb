/*
 * Builds the fonts from font data embedded in the program, so text looks the same whether or not a
 * machine has them installed. Each accessor keeps its font in a function-local static: the first
 * call creates it, thread-safely, and later calls return a reference to the same object. No height
 * is chosen here, so a caller that needs another size changes a copy.
 */
#include "Constants.h"

#include <QorFontData.h>

namespace
{
    juce::Font makeFont (const char* data, int size, bool withKerning)
    {
        juce::Font font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
        // The extra spacing is 0.05 of the font's height, so it grows with the text size.
        return withKerning ? font.withExtraKerningFactor (0.05f) : font;
    }
}

const juce::Font& futuraMediumFont()
{
    static const juce::Font font = makeFont (QorFontData::URWGothicBook_otf, QorFontData::URWGothicBook_otfSize, true);
    return font;
}

const juce::Font& futuraBoldFont()
{
    static const juce::Font font = makeFont (QorFontData::URWGothicDemi_otf, QorFontData::URWGothicDemi_otfSize, true);
    return font;
}

const juce::Font& futuraMediumItalicFont()
{
    static const juce::Font font = makeFont (QorFontData::URWGothicBookOblique_otf, QorFontData::URWGothicBookOblique_otfSize, true);
    return font;
}

const juce::Font& helveticaFont()
{
    static const juce::Font font = makeFont (QorFontData::NimbusSansRegular_otf, QorFontData::NimbusSansRegular_otfSize, true);
    return font;
}

const juce::Font& courierNewFont()
{
    // No extra kerning from here on: these faces are monospaced.
    static const juce::Font font = makeFont (QorFontData::LiberationMonoRegular_ttf, QorFontData::LiberationMonoRegular_ttfSize, false);
    return font;
}

const juce::Font& consolasItalicFont()
{
    static const juce::Font font = makeFont (QorFontData::DejaVuSansMonoOblique_ttf, QorFontData::DejaVuSansMonoOblique_ttfSize, false);
    return font;
}

const juce::Font& menloRegularFont()
{
    static const juce::Font font = makeFont (QorFontData::DejaVuSansMono_ttf, QorFontData::DejaVuSansMono_ttfSize, false);
    return font;
}

const juce::Font& menloBoldFont()
{
    static const juce::Font font = makeFont (QorFontData::DejaVuSansMonoBold_ttf, QorFontData::DejaVuSansMonoBold_ttfSize, false);
    return font;
}
