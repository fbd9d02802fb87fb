#pragma once

/*  The conversions of parameter values into engine settings. Single precision throughout, as the
    engine takes the results bit for bit; any thread.
*/

/** Linear gain of a dB value rounded to 1/100 dB (half away from zero): 10^(dB / 20).
    -6.004 and -6 give 0.50118721; 0.015 is taken as 0.02 dB and gives 1.0023053. */
float dbToGain (float dB) noexcept;

/** The wet and dry fractions of the dry/wet percentage, each rounded to 1/1000. */
struct WetDry
{
    float wet = 1.0f;
    float dry = 0.0f;
};

/** 33.33 gives wet 0.333 and dry 0.667; 100 gives 1 and 0; 0 gives 0 and 1. */
WetDry dryWet (float percent) noexcept;

/** Hold time in ms of the hold control value (0 to 200): the value itself below 0.11307, else
    200 x 10^((v / 200 - 1) x 2.95). The two branches do not meet: 0.11307 gives 0.2253 ms. */
float holdMs (float controlValue) noexcept;

/** The threshold in dB on the transfer curve's normalised 96 dB scale: (-96 - dB) / -96. */
float normalisedThreshold (float dB) noexcept;

/** The side-chain filter type a `FILTER_TYPE_ID` value selects: 0 high-pass, 1 band-pass,
    2 low-pass; any other value keeps `current`. */
int filterTypeFor (int value, int current) noexcept;
