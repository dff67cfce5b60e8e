// PortableMath: sine, cosine, arc tangent, power and hypotenuse in double precision from the
// four exact operations and square roots, rounded once to float.
//
// Sections: constants; argument reduction and series; the functions.
#include "engine/base/PortableMath.h"

#include <cmath>
#include <limits>

namespace engine::math {

// --- Constants ------------------------------------------------------------------------------

namespace {

// Off by default; only an old recording's replay turns it on, before anything is computed.
bool cLibraryFunctions = false;

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
// Pi/2 in two parts; the first has 33 bits, so k times it is exact for |k| < 2^20.
constexpr double kHalfPiHigh = 0x1.921fb544p+0;
constexpr double kHalfPiLow = 0x1.0b4611a626331p-34;
// Beyond this the quadrant count no longer fits those 20 bits; such angles are first taken
// modulo 2 pi (fmod is exact), which is deterministic if less accurate.
constexpr double kDirectReductionLimit = 0x1p+19;
// ln 2 in two parts; the first has 32 bits, so k times it is exact for the exponents used.
constexpr double kLn2High = 0x1.62e42feep-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kTanEighthPi = 0x1.a827999fcef34p-2;  // sqrt(2) - 1
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

// Taylor coefficients: (-1)^k / (2k+1)!, (-1)^k / (2k)!, (-1)^k / (2k+1) and 1 / k!.
constexpr double kSin[] = {-0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
                           0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                           -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49};
constexpr double kCos[] = {-0x1.0000000000000p-1,  0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10,
                           0x1.a01a01a01a01ap-16,  -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,
                           -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53};
constexpr double kAtan[] = {-0x1.5555555555555p-2, 0x1.999999999999ap-3,  -0x1.2492492492492p-3,
                            0x1.c71c71c71c71cp-4,  -0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4,
                            -0x1.1111111111111p-4, 0x1.e1e1e1e1e1e1ep-5,  -0x1.af286bca1af28p-5,
                            0x1.8618618618618p-5,  -0x1.642c8590b2164p-5, 0x1.47ae147ae147bp-5,
                            -0x1.2f684bda12f68p-5};
constexpr double kAtanh[] = {0x1.5555555555555p-2, 0x1.999999999999ap-3, 0x1.2492492492492p-3,
                             0x1.c71c71c71c71cp-4, 0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4,
                             0x1.1111111111111p-4, 0x1.e1e1e1e1e1e1ep-5, 0x1.af286bca1af28p-5,
                             0x1.8618618618618p-5, 0x1.642c8590b2164p-5};
constexpr double kExp[] = {0x1.0000000000000p-1,  0x1.5555555555555p-3,  0x1.5555555555555p-5,
                           0x1.1111111111111p-7,  0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13,
                           0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19, 0x1.27e4fb7789f5cp-22,
                           0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33,
                           0x1.93974a8c07c9dp-37};

// --- Argument reduction and series ----------------------------------------------------------

// c[0] + c[1] s + c[2] s^2 + ..., by Horner's rule from the last coefficient.
template <std::size_t N>
double series(const double (&c)[N], double s) {
    double sum = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;)
        sum = sum * s + c[i];
    return sum;
}

// sin r and cos r for |r| <= pi/4.
double sinKernel(double r) {
    const double s = r * r;
    return r + r * s * series(kSin, s);
}

double cosKernel(double r) {
    const double s = r * r;
    return 1.0 + s * series(kCos, s);
}

// x = r + q pi/2 with |r| <= pi/4 (a little more for huge x); returns q modulo 4.
int reduce(double x, double& r) {
    if (std::fabs(x) > kDirectReductionLimit)
        x = std::fmod(x, kTwoPi);
    const double k = std::floor(x * kTwoOverPi + 0.5);
    r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
    const long long q = static_cast<long long>(k);
    return static_cast<int>(q & 3);
}

// atan z for 0 <= z <= 1.
double atanUnit(double z) {
    double base = 0.0;
    if (z > kTanEighthPi) {
        // atan z = pi/4 + atan((z - 1) / (z + 1)).
        z = (z - 1.0) / (z + 1.0);
        base = kQuarterPi;
    }
    // Halving the angle twice more: |w| <= 0.1 and the series needs few terms.
    const double w = z / (1.0 + std::sqrt(1.0 + z * z));
    const double v = w / (1.0 + std::sqrt(1.0 + w * w));
    const double s = v * v;
    return base + 4.0 * (v + v * s * series(kAtan, s));
}

// ln x for a finite x > 0.
double logPositive(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent);  // exact: x = m 2^exponent, 0.5 <= m < 1
    if (m < kSqrtHalf) {
        m *= 2.0;
        --exponent;
    }
    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double lnM = 2.0 * (s + s * s2 * series(kAtanh, s2));
    const double e = exponent;
    return e * kLn2High + (lnM + e * kLn2Low);
}

// e^t, as a double that a float holds or that rounds to 0 or infinity as a float.
double expFor(double t) {
    if (t > 89.0)
        return std::numeric_limits<double>::infinity();
    if (t < -104.0)
        return 0.0;
    const double k = std::floor(t * kInvLn2 + 0.5);
    const double f = (t - k * kLn2High) - k * kLn2Low;
    const double expF = 1.0 + f + f * f * series(kExp, f);
    return std::ldexp(expF, static_cast<int>(k));  // exact: the result is a normal double
}

bool isOddInteger(float y) {
    return std::fabs(y) < 0x1p24f && std::trunc(y) == y && static_cast<long long>(y) % 2 != 0;
}

}  // namespace

// --- The functions --------------------------------------------------------------------------

void useCLibraryFunctions(bool use) {
    cLibraryFunctions = use;
}

bool usesCLibraryFunctions() {
    return cLibraryFunctions;
}

float sin(float x) {
    if (cLibraryFunctions)
        return std::sin(x);
    if (!std::isfinite(x))
        return x - x;  // NaN
    if (x == 0.f)
        return x;  // keeps the sign of zero
    double r = 0.0;
    switch (reduce(x, r)) {
        case 0:
            return static_cast<float>(sinKernel(r));
        case 1:
            return static_cast<float>(cosKernel(r));
        case 2:
            return static_cast<float>(-sinKernel(r));
        default:
            return static_cast<float>(-cosKernel(r));
    }
}

float cos(float x) {
    if (cLibraryFunctions)
        return std::cos(x);
    if (!std::isfinite(x))
        return x - x;
    double r = 0.0;
    switch (reduce(x, r)) {
        case 0:
            return static_cast<float>(cosKernel(r));
        case 1:
            return static_cast<float>(-sinKernel(r));
        case 2:
            return static_cast<float>(-cosKernel(r));
        default:
            return static_cast<float>(sinKernel(r));
    }
}

float atan2(float y, float x) {
    if (cLibraryFunctions)
        return std::atan2(y, x);
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    const bool negativeY = std::signbit(y);
    const bool negativeX = std::signbit(x);
    const double ax = std::fabs(static_cast<double>(x));
    const double ay = std::fabs(static_cast<double>(y));
    double angle = 0.0;  // of the point (ax, ay), in [0, pi/2]
    if (std::isinf(ax) && std::isinf(ay)) {
        angle = kQuarterPi;
    } else if (std::isinf(ax) || ay == 0.0) {
        angle = 0.0;
    } else if (std::isinf(ay) || ax == 0.0) {
        angle = kHalfPi;
    } else if (ay <= ax) {
        angle = atanUnit(ay / ax);
    } else {
        angle = kHalfPi - atanUnit(ax / ay);
    }
    if (negativeX)
        angle = kPi - angle;
    return static_cast<float>(negativeY ? -angle : angle);
}

float pow(float x, float y) {
    if (cLibraryFunctions)
        return std::pow(x, y);
    if (y == 0.f || x == 1.f)
        return 1.f;
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    const bool negative = std::signbit(x) && isOddInteger(y);
    if (x < 0.f && std::isfinite(x) && std::trunc(y) != y && std::isfinite(y))
        return std::numeric_limits<float>::quiet_NaN();
    const double ax = std::fabs(static_cast<double>(x));
    double result = 0.0;
    if (ax == 0.0) {
        result = y < 0.f ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (std::isinf(y)) {
        if (ax == 1.0)
            return 1.f;
        result = (ax > 1.0) == (y > 0.f) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (std::isinf(ax)) {
        result = y > 0.f ? std::numeric_limits<double>::infinity() : 0.0;
    } else {
        result = expFor(static_cast<double>(y) * logPositive(ax));
    }
    return static_cast<float>(negative ? -result : result);
}

float hypot(float x, float y) {
    if (cLibraryFunctions)
        return std::hypot(x, y);
    if (std::isinf(x) || std::isinf(y))
        return std::numeric_limits<float>::infinity();
    // Squares of floats are exact in double and cannot overflow there.
    const double dx = x;
    const double dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace engine::math
