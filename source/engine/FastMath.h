#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Single-precision logarithms and powers for the per-sample paths: an exponent/mantissa split, a
    short polynomial on the reduced argument and an exact scaling by a power of two, in plain float
    arithmetic (no fast-math needed, no table, no libm call on the fast path).

    Accuracy against the exact values, checked over every float of the fast ranges:
    - log2 and log10 of every positive normal float: within 2.2 ulp (2.04 and 2.13), relative
      accuracy kept near 1;
    - exp2 for |x| <= 126 and pow10 for |x| <= 37.5: within 1.6 ulp (1.60 and 1.45);
    so each is within 2e-7 relative of the std:: float function (1e-6 is the promise the tests
    hold them to). Other arguments (zero, negative, denormal, infinite, NaN, results outside the
    normal range) go to the std:: function, so their special values are exactly std::'s.

    The polynomials are evaluated for a short dependency chain rather than with the fewest
    operations: in the feedback modes each sample's gain waits for the previous one. */
namespace fastmath
{
    namespace detail
    {
        inline std::uint32_t bitsOf (float x) noexcept
        {
            std::uint32_t b;
            std::memcpy (&b, &x, sizeof b);
            return b;
        }

        inline float floatOf (std::uint32_t b) noexcept
        {
            float x;
            std::memcpy (&x, &b, sizeof x);
            return x;
        }

        /** 1.5 x 2^23: adding it rounds a float below 2^22 in magnitude to the nearest integer, which
        then sits in the low mantissa bits of the sum. */
        constexpr float roundingShift = 0x1.8p23f;
        constexpr std::int32_t roundingShiftBits = 0x4b400000;

        constexpr float log2e = 0x1.715476p+0f;
        constexpr float log10e = 0x1.bcb7b2p-2f;
        constexpr float log2of10 = 0x1.a934f0p+1f;

        // log10 (2) in two parts; the first has 11 significant bits, so k x log10of2Hi is exact for
        // every exponent k used here.
        constexpr float log10of2Hi = 0x1.344p-2f;
        constexpr float log10of2Lo = 0x1.3509f8p-18f;

        /** 2^k for an integer k in [-126, 127]. */
        inline float twoToThe (std::int32_t k) noexcept
        {
            return floatOf ((std::uint32_t) (k + 127) << 23);
        }

        /** 2^z for |z| <= 0.5 (a little beyond is fine): minimax polynomial, relative error 1.6e-8
        with its coefficients in float. Written as 1 + z P (z) with P by Estrin's scheme: a short
        dependency chain, and the 1 is added last, so the rounding stays near half an ulp. */
        inline float exp2Polynomial (float z) noexcept
        {
            const float z2 = z * z;
            const float p12 = 0x1.62e430p-1f + z * 0x1.ebfbdap-3f;
            const float p34 = 0x1.c6aed4p-5f + z * 0x1.3b2dbcp-7f;
            const float p56 = 0x1.5f456ap-10f + z * 0x1.41d334p-13f;
            return 1.0f + z * ((p12 + z2 * p34) + (z2 * z2) * p56);
        }

        /** 10^r - 1 for |r| <= log10 (2) / 2: the part of pow10Polynomial below its 1, without the
        rounding of adding it. */
        inline float pow10PolynomialMinusOne (float r) noexcept
        {
            const float r2 = r * r;
            const float p12 = 0x1.26bb1cp+1f + r * 0x1.535248p+1f;
            const float p34 = 0x1.046f5cp+1f + r * 0x1.2bda42p+0f;
            const float p56 = 0x1.158a52p-1f + r * 0x1.a65654p-3f;
            return r * ((p12 + r2 * p34) + (r2 * r2) * p56);
        }

        /** 10^r for |r| <= log10 (2) / 2: minimax polynomial, relative error 1e-8 with its
        coefficients in float; evaluated like exp2Polynomial. */
        inline float pow10Polynomial (float r) noexcept { return 1.0f + pow10PolynomialMinusOne (r); }

        /** ln m for m in [sqrt (1/2), sqrt (2)]: f + f^2 P (f) with f = m - 1 (exact), where
        1 + f P (f) is a minimax polynomial of degree 9 for ln (1 + f) / f (relative error 5e-9 with
        its coefficients in float). No division; P by Estrin's scheme; the exact f is added last,
        so the result stays accurate relative to ln m itself, also near m = 1. */
        inline float lnOfMantissa (float m) noexcept
        {
            const float f = m - 1.0f;
            const float f2 = f * f;
            const float f4 = f2 * f2;
            const float p12 = -0x1.fffff8p-2f + f * 0x1.555550p-2f;
            const float p34 = -0x1.000428p-2f + f * 0x1.99a3ecp-3f;
            const float p56 = -0x1.542710p-3f + f * 0x1.2271a8p-3f;
            const float p78 = -0x1.0f39e0p-3f + f * 0x1.08499cp-3f;
            const float p = ((p12 + f2 * p34) + f4 * (p56 + f2 * p78)) + (f4 * f4) * -0x1.382942p-4f;
            return f + f2 * p;
        }
    } // namespace detail

    /** x = 2^exponent x m with m in [sqrt (1/2), sqrt (2)), and lnMantissa = ln m. */
    struct SplitLog
    {
        float exponent;
        float lnMantissa;

        /** log2 x = exponent + log2 m; the exponent is an integer (exact in float). */
        float fractionLog2() const noexcept { return lnMantissa * detail::log2e; }
    };

    /** True for a positive, normal, finite float: the arguments splitLog accepts. */
    inline bool isPositiveNormal (float x) noexcept
    {
        return detail::bitsOf (x) - 0x00800000u < 0x7f000000u;
    }

    /** Splits a positive normal finite x (see isPositiveNormal) into its power of two and the
    logarithm of its mantissa. */
    inline SplitLog splitLog (float x) noexcept
    {
        const std::uint32_t bits = detail::bitsOf (x);

        // Adding 1 - sqrt (1/2) to the mantissa carries into the exponent exactly when m >= sqrt (2).
        const std::int32_t exponent = (std::int32_t) ((bits + 0x004afb0du) >> 23) - 127;
        const float m = detail::floatOf (bits - ((std::uint32_t) exponent << 23));

        return { (float) exponent, detail::lnOfMantissa (m) };
    }

    /** log2 x; see the accuracy above. */
    inline float log2 (float x) noexcept
    {
        if (! isPositiveNormal (x))
            return std::log2 (x);

        const SplitLog s = splitLog (x);
        return s.exponent + s.fractionLog2();
    }

    /** log10 x; see the accuracy above. */
    inline float log10 (float x) noexcept
    {
        if (! isPositiveNormal (x))
            return std::log10 (x);

        const SplitLog s = splitLog (x);
        return s.exponent * detail::log10of2Hi + (s.exponent * detail::log10of2Lo + s.lnMantissa * detail::log10e);
    }

    /** 2^x; see the accuracy above. */
    inline float exp2 (float x) noexcept
    {
        if (! (std::fabs (x) <= 126.0f))
            return std::exp2 (x);

        const float shifted = x + detail::roundingShift;
        const std::int32_t k = (std::int32_t) detail::bitsOf (shifted) - detail::roundingShiftBits;
        const float z = x - (shifted - detail::roundingShift);
        return detail::exp2Polynomial (z) * detail::twoToThe (k);
    }

    /** 10^x; see the accuracy above. The reduction x - k log10 (2) is carried out in two parts, so
    the reduced argument keeps its accuracy for large x. */
    inline float pow10 (float x) noexcept
    {
        if (! (std::fabs (x) <= 37.5f))
            return std::pow (10.0f, x);

        const float shifted = x * detail::log2of10 + detail::roundingShift;
        const std::int32_t k = (std::int32_t) detail::bitsOf (shifted) - detail::roundingShiftBits;
        const float kf = shifted - detail::roundingShift;
        const float r = (x - kf * detail::log10of2Hi) - kf * detail::log10of2Lo;
        return detail::pow10Polynomial (r) * detail::twoToThe (k);
    }

    /** 2^(hi + lo) / v for a positive normal v given as splitLog (v), as one power of two,
    2^(hi + lo - log2 v), without a division; lo is a small correction to hi (at most a few ulp of
    it) that is added to the reduced argument, where it is not lost. The integer parts of hi and
    log2 v combine exactly, so the result is within about 2 ulp of 2^(hi + lo) / v. Where it
    would leave the normal range, or |hi| > 126, it is std::exp2 (hi + lo) / v. */
    inline float exp2Over (float hi, float lo, float v, const SplitLog& log) noexcept
    {
        if (std::fabs (hi) <= 126.0f)
        {
            const float fraction = log.fractionLog2();

            // k is the nearest integer to hi - log2 m, so that z below lies in [-0.5, 0.5]; hi - kf is exact.
            const float shifted = (hi - fraction) + detail::roundingShift;
            const std::int32_t k = (std::int32_t) detail::bitsOf (shifted) - detail::roundingShiftBits;
            const float kf = shifted - detail::roundingShift;
            const float z = ((hi - kf) + lo) - fraction;
            const std::int32_t scale = k - (std::int32_t) log.exponent;

            // 2^z lies in [sqrt (1/2), sqrt (2)]: this range keeps the product normal and finite.
            if (scale >= -125 && scale <= 126)
                return detail::exp2Polynomial (z) * detail::twoToThe (scale);
        }

        return std::exp2 (hi + lo) / v;
    }
} // namespace fastmath
