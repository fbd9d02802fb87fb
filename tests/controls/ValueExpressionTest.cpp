#include "controls/GuiScale.h"
#include "controls/ValueExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    struct Case
    {
        const char* unit;
        const char* typed;
        const char* result; // nullptr: refused
    };

    const char* const allUnits[] { "", "dB", "ms", "Hz", "%" };

    void expectParse (const Case& c)
    {
        SCOPED_TRACE (juce::String ("unit \"") + c.unit + "\", typed \"" + c.typed + "\"");
        auto text = juce::String::fromUTF8 (c.typed);
        const auto accepted = parseValueExpression (text, c.unit);

        if (c.result == nullptr)
        {
            EXPECT_FALSE (accepted) << "gave " << text;
        }
        else
        {
            ASSERT_TRUE (accepted);
            EXPECT_EQ (text, c.result);
        }
    }
}

TEST (ValueExpression, ReadsEveryTypedFormOfTheTable)
{
    for (auto* unit : allUnits)
    {
        expectParse ({ unit, "", nullptr });
        expectParse ({ unit, "   ", "0" });
    }

    const Case cases[] {
        { "dB", "-3dB", "-3" },
        { "dB", "-3 db", "-3" },
        { "dB", "-3", "-3" },
        { "dB", "1b", "10" },
        { "dB", "1.5 B", "15" },
        { "dB", "3 d", nullptr },
        { "ms", "250ms", "250" },
        { "ms", "0,25s", "250" },
        { "ms", "0.25 sec", nullptr },
        { "ms", "1+2s", "3000.00" },
        { "Hz", "1.5khz", "1500" },
        { "Hz", "1.5k", nullptr },
        { "Hz", "2khz", "2000" },
        { "Hz", "2 kHz", "2000" },
        { "Hz", "2k", nullptr },
        { "Hz", "10/4khz", "2500.00" },
        { "%", "50%", "50" },
        { "", "10/4", "2.50" },
        { "", "10:4", "2.50" },
        { "", "10/0", "1000" },
        { "", "10/", "1000" },
        { "", "/5", "0" },
        { "", "5*-3", "-15.00" },
        { "", "-5-3", "-8.00" },
        { "", "--5", nullptr },
        { "", "5--3", nullptr },
        { "", "1.5+2.5", "4.00" },
        { "", "1.5-0.5", "1.00" },
        { "", "1.2.3", nullptr },
        { "", "2*3*4", nullptr },
        { "", "1,5", "1.5" },
        { "", "1 000", "1000" },
        { "", "1e3", nullptr },
        { "", "1234567", "1.23457e+06" },
    };

    for (const auto& c : cases)
        expectParse (c);
}

TEST (ValueExpression, RefusesOtherCharactersAndWhiteSpaceOtherThanBlanks)
{
    for (const auto* typed : { "1\t2", "12a", "1#", "\xc2\xb5"
                                                    "5",
                               "nan", "inf", "-inf", "5 %" })
        expectParse ({ "", typed, nullptr });
}

TEST (ValueExpression, RefusesASecondOperatorInsteadOfDroppingTheRest)
{
    for (const auto* typed : { "5-3-2", "2+3*4", "10/4:2", "1*2/3", "1+2-3", "5*+3" })
        expectParse ({ "", typed, nullptr });

    // Signs are not operators: at the start, or right after an operator.
    expectParse ({ "", "-5*-3", "15.00" });
    expectParse ({ "", "-2--3", nullptr });
    expectParse ({ "dB", "-6--3db", nullptr });
}

TEST (ValueExpression, RefusesASecondDecimalPointInOneNumber)
{
    expectParse ({ "", "1+2.3.4", nullptr });
    expectParse ({ "", "1.2.3+4", nullptr });
    expectParse ({ "", "1..5", nullptr });
    expectParse ({ "", ".5+.5", "1.00" });
}

TEST (ValueExpression, RefusesNumbersAndResultsOutsideTheFloatRange)
{
    const juce::String huge ("1" + juce::String::repeatedString ("0", 40)); // 1e40 > FLT_MAX
    const juce::String large ("3" + juce::String::repeatedString ("0", 38)); // 3e38 < FLT_MAX

    for (const auto& typed : { huge, "0*" + huge, huge + "-" + huge, "-" + huge, huge + "/" + huge,
                               large + "*10", large + "+" + large, "-" + large + "-" + large,
                               large + "/0.001", juce::String::repeatedString ("9", 400) })
        expectParse ({ "", typed.toRawUTF8(), nullptr });

    // The unit's multiplier can overflow too.
    expectParse ({ "ms", (large + "s").toRawUTF8(), nullptr });
    expectParse ({ "Hz", (large + "khz").toRawUTF8(), nullptr });

    // Within range all is well, also written out in full with two decimals.
    for (const auto& typed : { large, "-" + large + "-0" })
    {
        auto text = typed;
        ASSERT_TRUE (parseValueExpression (text, {})) << typed;
        EXPECT_FLOAT_EQ (std::abs ((float) text.getDoubleValue()), 3.0e38f) << text;
    }
}

TEST (ValueExpression, AnyTypedTextGivesAFiniteNumberOrARefusal)
{
    // Numbers of up to 45 digits, signs, points, commas, blanks and operators, mixed at random
    // (seeded), with and without units: what is accepted reads back as a finite number.
    std::mt19937 random (2027);
    const auto pick = [&random] (int low, int high)
    { return std::uniform_int_distribution<int> (low, high) (random); };
    const auto number = [&]
    {
        juce::String text (pick (0, 3) == 0 ? "-" : "");
        for (int n = pick (0, 45); n >= 0; --n)
            text += juce::String::charToString ((juce::juce_wchar) ('0' + pick (0, 9)));
        if (pick (0, 2) == 0)
            text += pick (0, 1) == 0 ? "." : ",";
        for (int n = pick (0, 3); n > 0; --n)
            text += juce::String::charToString ((juce::juce_wchar) ('0' + pick (0, 9)));
        return text;
    };
    const juce::String operators ("/:*+-.  ");
    const char* const units[] { "", "dB", "ms", "Hz" };
    const char* const suffixes[] { "", "", "db", "b", "ms", "s", "khz", "hz", "k" };

    for (int i = 0; i < 20000; ++i)
    {
        auto typed = number();
        for (int n = pick (0, 2); n > 0; --n)
            typed += juce::String::charToString (operators[pick (0, operators.length() - 1)]) + number();
        typed += suffixes[pick (0, 8)];

        auto text = typed;
        const auto accepted = parseValueExpression (text, units[i % 4]);
        ASSERT_TRUE (! accepted || std::isfinite (text.getDoubleValue())) << "typed \"" << typed << "\" gave " << text;
    }
}

TEST (GuiScale, IsOneSharedRecordThatStartsAtOne)
{
    auto& scale = getGuiScale();
    EXPECT_EQ (&scale, &getGuiScale());
    EXPECT_EQ (scale.scale, 1.0f); // every test that changes it puts it back
    EXPECT_EQ (scale.gap, 1.0f);
}

TEST (GuiScale, FollowsTheEditorHeightAndIgnoresAHeightOfZeroOrLess)
{
    auto& scale = getGuiScale();
    const auto saved = scale;

    scale.setFromEditorHeight (892);
    EXPECT_EQ (scale.scale, 2.0f);
    EXPECT_EQ (scale.gap, 1.0f);

    scale.setFromEditorHeight (223);
    EXPECT_EQ (scale.scale, 0.5f);

    for (auto height : { 0, -1, -446 })
    {
        scale.setFromEditorHeight (height);
        EXPECT_EQ (scale.scale, 0.5f) << "height " << height;
    }

    scale = saved;
}
