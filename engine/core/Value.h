#pragma once
// Field values as the scene loader, the state dump and template copies see them. A component's
// fields are read and written through these, so one description of the class serves all three.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rm {

struct LayerMask {
    std::uint32_t bits = 0;
    static LayerMask all() { return {0xFFFFFFFFu}; }
    static LayerMask of(int layer) { return {1u << layer}; }
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits & (1u << layer)) != 0; }
    bool operator==(const LayerMask&) const = default;
};

// Something a manifest names: a sound clip, a texture, a GUI skin, an animation clip.
struct AssetProblem;

class Asset {
public:
    virtual ~Asset() = default;
    virtual const char* assetKind() const = 0;
    // Reads what the manifest entry's files hold (a sound's samples, a picture's pixels), with
    // relative paths taken from `folder`, the manifest's own folder. A problem names the manifest key
    // it belongs to, so the error points at the line that names the file.
    virtual void readFiles(const std::string& folder, std::vector<AssetProblem>& problems) {
        (void)folder;
        (void)problems;
    }
    std::string name;
    // The folder of the manifest that named it: files an asset names are relative to it.
    std::string manifestDir;
};

struct EnumValue {
    int value = 0;
    bool operator==(const EnumValue&) const = default;
};

struct Value;
using ValueList = std::vector<Value>;

struct Value {
    using Variant = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Quat, Color, Rect,
                                 EnumValue, LayerMask, ObjectRef, const Asset*, ValueList>;
    Variant v;

    Value() = default;
    template <class T>
    Value(T x) : v(std::move(x)) {}

    template <class T>
    bool is() const { return std::holds_alternative<T>(v); }
    template <class T>
    const T* as() const { return std::get_if<T>(&v); }
    bool empty() const { return is<std::monostate>(); }
};

// Enumerations a scene names by value ("auto", "Bullets"). Values are 0..n-1 in the order given.
struct EnumInfo {
    const char* name;
    std::vector<std::string> values;
    int find(const std::string& n) const {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] == n) return static_cast<int>(i);
        return -1;
    }
    const std::string& nameOf(int v) const {
        static const std::string unknown = "?";
        return v >= 0 && v < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(v)] : unknown;
    }
};

template <class E>
struct EnumTraits;  // specialised by RM_ENUM

}  // namespace rm

// Describe an enumeration whose values are 0..n-1: RM_ENUM(FireMode, "semi", "auto", "burst").
// Use at namespace scope outside any namespace.
#define RM_ENUM(E, ...)                                              \
    template <>                                                      \
    struct rm::EnumTraits<E> {                                       \
        static const rm::EnumInfo& info() {                          \
            static const rm::EnumInfo i{#E, {__VA_ARGS__}};          \
            return i;                                                \
        }                                                            \
    };                                                               \
    inline const std::string& rmEnumName(E v) { return rm::EnumTraits<E>::info().nameOf(static_cast<int>(v)); }
