#include "ValueExpression.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    bool isOperatorCharacter (juce::juce_wchar c)
    {
        return c == '*' || c == '+' || c == '/' || c == ':' || c == '-';
    }

    // Drops the unit and its shorthand suffixes and returns the multiplier they stand for.
    float removeUnit (juce::String& text, juce::String unit)
    {
        if (unit.isEmpty())
            return 1.0f;

        unit = unit.toLowerCase();
        text = text.toLowerCase().trim();

        if (text.endsWith (unit))
        {
            text = text.dropLastCharacters (unit.length());

            if (unit == "hz" && text.getLastCharacter() == 'k')
            {
                text = text.dropLastCharacters (1);
                return 1000.0f;
            }

            return 1.0f;
        }

        if (unit == "ms" && text.getLastCharacter() == 's')
        {
            text = text.dropLastCharacters (1);
            return 1000.0f;
        }

        if (unit == "db" && text.getLastCharacter() == 'b')
        {
            text = text.dropLastCharacters (1);
            return 10.0f;
        }

        return 1.0f;
    }

    // Checks the characters and returns the position of the one binary operator, -1 when there
    // is none, or nothing when the text is refused. An operator character in the first position
    // and a minus sign right after another operator character are part of a number.
    std::optional<int> findBinaryOperator (const juce::String& text)
    {
        int pendingMinus = 0;
        int pointsInOperand = 0;
        int binaryOperator = -1;
        bool seen[128] = {};

        for (int i = 0; i < text.length(); ++i)
        {
            const auto c = text[i];

            if (c >= '0' && c <= '9')
            {
                if (pendingMinus > 0)
                    --pendingMinus;

                continue;
            }

            if (c == '.')
            {
                if (++pointsInOperand > 1)
                    return std::nullopt;

                continue;
            }

            if (! isOperatorCharacter (c))
                return std::nullopt;

            if (c == '-')
            {
                if (++pendingMinus > 1)
                    return std::nullopt;
            }
            else
            {
                if (seen[c])
                    return std::nullopt;

                seen[c] = true;
            }

            const bool isSign = i == 0 || (c == '-' && isOperatorCharacter (text[i - 1]));

            if (! isSign)
            {
                // "5-3-2" or "2+3*4" would otherwise be cut at the first operator and the rest
                // of the text silently dropped.
                if (binaryOperator >= 0)
                    return std::nullopt;

                binaryOperator = i;
                pointsInOperand = 0;
            }
        }

        return binaryOperator;
    }

    // The number in text, or nothing when it lies outside the float range (narrowing it would
    // be undefined, and an infinity must never reach a control or a parameter).
    std::optional<float> readOperand (const juce::String& text)
    {
        const auto value = text.getDoubleValue();

        if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
            return std::nullopt;

        return (float) value;
    }
}

bool parseValueExpression (juce::String& text, juce::String unit)
{
    if (text.isEmpty())
        return false;

    const auto multiplier = removeUnit (text, unit);

    text = text.trim().replaceCharacter (',', '.').removeCharacters (" ");

    const auto operatorPosition = findBinaryOperator (text);

    if (! operatorPosition)
        return false;

    if (*operatorPosition < 0)
    {
        const auto value = readOperand (text);

        if (! value || ! std::isfinite (*value * multiplier))
            return false;

        text = juce::String ((double) (*value * multiplier), 0);
        return true;
    }

    const auto left = readOperand (text.substring (0, *operatorPosition));
    const auto right = readOperand (text.substring (*operatorPosition + 1));

    if (! left || ! right)
        return false;

    float result = 0.0f;

    switch (text[*operatorPosition])
    {
        case '/':
        case ':':
            if (*right == 0.0f)
            {
                text = "1000";
                return true;
            }

            result = *left * multiplier / *right;
            break;

        case '*': result = *left * multiplier * *right; break;
        case '+': result = (*left + *right) * multiplier; break;
        default: result = (*left - *right) * multiplier; break;
    }

    if (! std::isfinite (result))
        return false;

    text = juce::String ((double) result, 2);
    return true;
}
