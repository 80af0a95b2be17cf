/*
 * Holds a single value or nothing in a variant, with implicit constructors so that a plain value
 * can be passed where an argument is expected.
 */
#pragma once
// The one optional argument of a named message.
#include "engine/core/Math.h"

#include <string>
#include <variant>
#include <vector>

namespace rm {

struct Notification;

struct MessageArg {
    std::variant<std::monostate, int, float, std::vector<int>, Vec3, std::string, const Notification*> v;

    MessageArg() = default;
    MessageArg(int x) : v(x) {}
    MessageArg(float x) : v(x) {}
    // Without this overload a literal such as 0.5 would be ambiguous between int and float.
    MessageArg(double x) : v(static_cast<float>(x)) {}
    MessageArg(std::vector<int> x) : v(std::move(x)) {}
    MessageArg(Vec3 x) : v(x) {}
    MessageArg(std::string x) : v(std::move(x)) {}
    // Copies the text; x must not be null.
    MessageArg(const char* x) : v(std::string(x)) {}
    MessageArg(const Notification* n) : v(n) {}
    // Keeps only the address, so the notification must outlive this argument.
    MessageArg(const Notification& n) : v(&n) {}

    bool empty() const { return std::holds_alternative<std::monostate>(v); }
    std::string describe() const;  // for log lines and the trace
};

enum class SendOptions { RequireReceiver, DontRequireReceiver };

}  // namespace rm
