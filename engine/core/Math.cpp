/*
 * Vector, rotation, colour and scalar helpers on top of glm, with angles in degrees at the
 * interface and radians only inside. Directions go through normalized(), which turns a tiny vector
 * into exact zero, so the rotation builders can test for that and return identity instead of
 * dividing by zero. The lerp family, slerp and smoothStep clamp their fraction to 0..1 and so
 * don't overshoot.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cstdio>

namespace rm::math {

Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 n = normalized(axis);
    if (n == Vec3(0)) return identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat euler(Vec3 d) {
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    // eulerAngles() relies on this order.
    return angleAxis(d.y, up()) * angleAxis(d.x, right()) * angleAxis(d.z, forward());
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign, so -90 becomes 270. A tiny negative such as -0.000001 rounds up to 360
    // itself, which the next line takes back to 0.
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    // Snap round-off just below 360 (or a negative zero) to 0 so read-back is stable.
    if (a > 359.9999f) a = 0.0f;
    return a + 0.0f;
}

Vec3 eulerAngles(Quat q) {
    // Rotation matrix of q; with R = Ry * Rx * Rz, m[2][1] (row 1, column 2) = -sin(x).
    q = glm::normalize(q);
    glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
    float sx = -m[2][1];
    // Round-off can push the sine just past 1, where asin gives NaN.
    sx = clamp(sx, -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        // Both arguments carry the factor cos(x), positive here, so it cancels. Near 90 degrees of
        // pitch it vanishes, hence the other branch.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all the yaw-roll ambiguity into yaw.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        // At x = 90 only yaw minus roll can be recovered: (90, 30, 10) reads back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(Vec3 fwd, Vec3 upv) {
    Vec3 f = normalized(fwd);
    if (f == Vec3(0)) return identity();
    Vec3 r = glm::cross(upv, f);
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: pick any perpendicular right axis.
        r = glm::cross(std::fabs(f.y) < 0.99f ? up() : right(), f);
    }
    r = glm::normalize(r);
    // Up is rebuilt perpendicular to the other two axes, so upv is only a hint and needs no unit
    // length.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, clamp01(t)); }

float angle(Quat a, Quat b) {
    // q and -q are the same rotation; the absolute value picks the shorter way round.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    // Also keeps the division below from dividing by zero.
    if (a <= 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / a));
}

float angle(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0.0f;
    float c = clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = normalized(from), b = normalized(to);
    if (a == Vec3(0) || b == Vec3(0)) return identity();
    float d = glm::dot(a, b);
    if (d > 0.999999f) return identity();
    // Opposite directions have no unique axis and would make the quaternion below nearly zero, so
    // take any perpendicular one and turn half way round.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 c = glm::cross(a, b);
    // 1 + cos and sin of the angle stand in the ratio of the half-angle's cos and sin, so
    // normalizing gives the rotation without trigonometry.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat inverse(Quat q) { return glm::inverse(q); }

Vec3 normalized(Vec3 v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

Vec3 moveTowards(Vec3 c, Vec3 t, float maxDelta) {
    Vec3 d = t - c;
    float l = glm::length(d);
    // Returns the target exactly, without overshoot. The zero test matters for a negative
    // maxDelta, where d / l would divide by zero.
    if (l <= maxDelta || l == 0.0f) return t;
    return c + d / l * maxDelta;
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
    float l = glm::length(v);
    return l > maxLength ? v / l * maxLength : v;
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// floor rounds down, so negatives wrap upwards: repeat(-30, 360) is 330. The clamp absorbs
// round-off.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    // With length 3, t = 4 stays 4 within the period of 6 and folds back to 3 - 1 = 2.
    return length - std::fabs(t - length);
}
float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// The result isn't wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
float moveTowards(float c, float t, float maxDelta) {
    if (std::fabs(t - c) <= maxDelta) return t;
    return c + (t > c ? maxDelta : -maxDelta);
}
float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    // Slope is zero at both ends; t = 0.25 gives 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
bool approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, but stays at 0.000008 for values below 8.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::string toString(Vec3 v) {
    char buf[96];
    // snprintf cuts off text too long for the buffer.
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return buf;
}

}  // namespace rm::math
