#pragma once
// Our coordinate conventions on top of GLM: left-handed, x right, y up, z forward; degrees at every
// API boundary. Euler angles (x pitch, y yaw, z roll) compose as yaw * pitch * roll. With these
// axes the ordinary right-hand-rule rotation formulas give exactly what the game expects: a positive
// x angle tips the forward axis down, a positive y angle turns forward toward the right.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace rm {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

struct Rect {  // x, y, width, height in pixels
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 forward() { return {0, 0, 1}; }
inline Vec3 up() { return {0, 1, 0}; }
inline Vec3 right() { return {1, 0, 0}; }

inline Quat identity() { return Quat(1, 0, 0, 0); }  // glm::quat(w, x, y, z)

Quat angleAxis(float degrees, Vec3 axis);
// Euler degrees -> rotation, applied z first, then x, then y.
Quat euler(Vec3 degrees);
inline Quat euler(float x, float y, float z) { return euler(Vec3(x, y, z)); }
// Rotation -> Euler degrees, each in [0, 360).
Vec3 eulerAngles(Quat q);
// Rotation whose forward axis is `forward` and whose up axis is as close to `up` as possible.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
Quat slerp(Quat a, Quat b, float t);      // t clamped to [0, 1]
Quat rotateTowards(Quat from, Quat to, float maxDegrees);
float angle(Quat a, Quat b);              // degrees between two rotations
float angle(Vec3 a, Vec3 b);              // degrees between two directions, 0..180
Quat fromToRotation(Vec3 from, Vec3 to);
Quat inverse(Quat q);

inline float length(Vec3 v) { return glm::length(v); }
inline float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
inline float dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
inline Vec3 cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }
Vec3 normalized(Vec3 v);                  // zero vector stays zero
Vec3 lerp(Vec3 a, Vec3 b, float t);       // t clamped
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
Vec3 clampMagnitude(Vec3 v, float maxLength);

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);    // t clamped
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
float deltaAngle(float current, float target);  // shortest signed difference, -180..180
float repeat(float t, float length);
float pingPong(float t, float length);
float smoothStep(float from, float to, float t);
bool approximately(float a, float b);
Color lerp(Color a, Color b, float t);

std::string toString(Vec3 v);             // "(x.x, y.y, z.z)", one decimal as the log prints it

}  // namespace math
}  // namespace rm
