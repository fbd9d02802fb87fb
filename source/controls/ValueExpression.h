#pragma once

#include <juce_core/juce_core.h>

/** Reads a value typed into a slider's text box, a graph handle's label or the zoom label.

    Drops the control's unit ("dB", "ms", "Hz", "%" or empty; any case), takes "k" before "hz" as
    kilo, "s" in place of "ms" as seconds and "b" in place of "db" as bels, reads a comma as a
    decimal point, ignores spaces and evaluates at most one operator ("/", ":", "*", "+" or "-")
    between two numbers, in 32-bit floats.

    Returns true and leaves the result as a decimal number in text (two decimals when there was
    an operator; read it with getDoubleValue). Returns false for anything else -- other
    characters, a second operator, a second decimal point in one number, a result or a number
    outside the float range -- and then leaves text in a state callers must ignore.
    Any thread (it touches nothing but its arguments).
*/
bool parseValueExpression (juce::String& text, juce::String unit);
