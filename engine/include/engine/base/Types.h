// Value types shared by the whole engine: points, sizes, rectangles, colours, transforms.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A pair of floats used both as a position and as a vector. The operators return new values; only
// the compound assignments and normalize() change the object. Equality is exact, so two results
// reached by different arithmetic can compare unequal, and a point holding NaN does not even equal
// itself.
struct Point {
    float x = 0.f;
    float y = 0.f;

    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}

    constexpr Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator-() const { return {-x, -y}; }
    constexpr Point operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: zero gives infinities or NaN, which is why getNormalized() tests
    // the length before dividing.
    constexpr Point operator/(float s) const { return {x / s, y / s}; }
    Point& operator+=(const Point& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Point& operator-=(const Point& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Point& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, so it must be compared with a squared limit: for (3, 4) this is 25
    // while length() is 5.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Point& o) const { return (*this - o).length(); }
    float dot(const Point& o) const { return x * o.x + y * o.y; }
    // A zero vector stays zero instead of becoming NaN.
    Point getNormalized() const {
        // The squares can underflow, so a tiny non-zero vector such as (1e-30, 0) also has length
        // 0 and normalizes to zero.
        float len = length();
        return len == 0.f ? Point{} : Point{x / len, y / len};
    }
    void normalize() { *this = getNormalized(); }

    // Only declared here because Point is still incomplete inside its own body; the inline
    // definitions below let every including source file share one constant.
    static const Point ZERO;
    static const Point ANCHOR_MIDDLE;
    static const Point ANCHOR_BOTTOM_LEFT;
};
inline constexpr Point Point::ZERO{0.f, 0.f};
inline constexpr Point Point::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Point Point::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
inline constexpr Point operator*(float s, const Point& p) {
    return p * s;
}
using Vec2 = Point;

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const {
        return width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }

    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// The origin is the minimum corner only while the size is not negative. Nothing enforces that:
// with a negative width getMaxX() lies below getMinX() and containsPoint() is false for every
// point.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Point& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    // All four edges count as inside: {0, 0, 10, 10} contains (10, 10), a point on the border
    // shared by two rectangles is in both, and an empty rectangle still contains its origin.
    constexpr bool containsPoint(const Point& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color4B(const Color3B& c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
    constexpr bool operator==(const Color4B& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

// Particle colours: four floats, nominally 0..1 (variances may exceed 1).
struct Color4F {
    // The default is opaque white, so a variance that should add nothing has to be set to zeros
    // explicitly. Values are not clamped here.
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    // Maps bytes to 0..1, so 255 becomes 1 and 51 becomes 0.2, with full alpha. Being explicit, it
    // keeps a byte colour from turning into floats unnoticed.
    constexpr explicit Color4F(const Color3B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(1.f) {}
    constexpr bool operator==(const Color4F& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity. The field order matters, because concat() and inverted()
    // fill the struct by position: a, b, c, d, tx, ty.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    constexpr Point apply(const Point& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // this ∘ other: apply other first, then this.
    constexpr AffineTransform concat(const AffineTransform& o) const {
        // The other transform's translation passes through this one's matrix before tx and ty are
        // added. With this scaling by 2 and the other moving by 3 in x, the result moves by 6; the
        // opposite order would move by 3.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A zero determinant means the plane is flattened and has no inverse; the identity is
        // returned, so callers get no failure signal.
        if (det == 0.f) {
            return {};
        }
        float id = 1.f / det;
        // Scaling by 2 with tx = 6 has determinant 4, so id is 0.25, the new scale 0.5 and the new
        // tx (0 - 2 * 6) * 0.25 = -3, which takes 6 back to 0.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    Rect applyToRect(const Rect& r) const;

    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

inline Rect AffineTransform::applyToRect(const Rect& r) const {
    // Rotation or skew can make any corner the extreme one, so all four are transformed. The
    // result is the upright bounding box: a quarter turn with b = 1 and c = -1 takes {0, 0, 4, 2}
    // to {-2, 0, 2, 4}.
    Point p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                  apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point& q : p) {
        minX = std::fmin(minX, q.x);
        maxX = std::fmax(maxX, q.x);
        minY = std::fmin(minY, q.y);
        maxY = std::fmax(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Blend factors use the OpenGL numbers that particle files carry.
namespace blend {
inline constexpr int ZERO = 0;
inline constexpr int ONE = 1;
inline constexpr int SRC_COLOR = 0x0300;
inline constexpr int ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr int SRC_ALPHA = 0x0302;
inline constexpr int ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr int DST_ALPHA = 0x0304;
inline constexpr int ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr int DST_COLOR = 0x0306;
inline constexpr int ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

// The drawn colour is weighted by src, the colour already there by dst, and the two are added.
struct BlendFunc {
    int src = blend::SRC_ALPHA;
    int dst = blend::ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }

    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA,
                                                              blend::ONE_MINUS_SRC_ALPHA};
// The colour has already been multiplied by its alpha, so src is ONE; SRC_ALPHA would apply alpha
// twice and darken translucent edges.
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
// The background keeps its full weight, so overlapping shapes brighten each other.
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};

enum class TextHAlignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment : int { TOP = 0, CENTER = 1, BOTTOM = 2 };

}  // namespace engine
