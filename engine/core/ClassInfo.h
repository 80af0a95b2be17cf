#pragma once
// Every component class describes itself once, in its own source file:
//
//   // header
//   class Door : public rm::Component {
//       RM_COMPONENT_CLASS(Door)
//       float openTime = 1.0f;            // the class's own default
//       bool opening = false;             // state
//       rm::Routine Action();
//       void ApplyDamage();
//   };
//   // source
//   RM_DESCRIBE(Door, "DoorTrigger") {
//       c.field("openTime", &Door::openTime);     // a scene may set it
//       c.state("opening", &Door::opening);       // dumped, not settable
//       c.method<&Door::Action>("Action");        // message receiver, started as a routine
//       c.method<&Door::ApplyDamage>("ApplyDamage");
//   }
//
// That one description drives the scene loader, the state dump, template copies, the validator
// and named-message dispatch. Entries (awake, start, update, ...) are found by override.
#include "engine/core/Value.h"
#include "engine/messages/MessageArg.h"
#include "engine/messages/MessageName.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace rm {

class Component;
class ClassInfo;
class Routine;

// ---- field types -------------------------------------------------------------------------------

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Quat, Color, Rect, Enum, LayerMask, Object, Component, Asset, List };

struct FieldType {
    FieldType(FieldKind k = FieldKind::Int) : kind(k) {}
    FieldKind kind;
    const EnumInfo* enumInfo = nullptr;             // Enum
    const ClassInfo* (*componentClass)() = nullptr;  // Component: the referenced class (lazy)
    const char* assetKind = nullptr;                 // Asset: "AudioClip", "Texture", ...
    std::shared_ptr<const FieldType> element;        // List
    std::string describe() const;                    // for error messages: "a number", "a list of ..."
};

template <class M, class Enable = void>
struct FieldTraits;  // a compile error here means the member's type is not a field type

template <>
struct FieldTraits<bool> {
    static FieldType type() { return {FieldKind::Bool}; }
    static Value get(const bool& m) { return m; }
    static bool set(bool& m, const Value& v) {
        if (auto p = v.as<bool>()) return m = *p, true;
        return false;
    }
};
template <>
struct FieldTraits<int> {
    static FieldType type() { return {FieldKind::Int}; }
    static Value get(const int& m) { return m; }
    static bool set(int& m, const Value& v) {
        if (auto p = v.as<int>()) return m = *p, true;
        return false;
    }
};
template <>
struct FieldTraits<float> {
    static FieldType type() { return {FieldKind::Float}; }
    static Value get(const float& m) { return m; }
    static bool set(float& m, const Value& v) {
        if (auto p = v.as<float>()) return m = *p, true;
        if (auto p = v.as<int>()) return m = static_cast<float>(*p), true;
        return false;
    }
};
template <class M, FieldKind K>
struct PlainFieldTraits {
    static FieldType type() { return {K}; }
    static Value get(const M& m) { return m; }
    static bool set(M& m, const Value& v) {
        if (auto p = v.as<M>()) return m = *p, true;
        return false;
    }
};
template <> struct FieldTraits<std::string> : PlainFieldTraits<std::string, FieldKind::String> {};
template <> struct FieldTraits<Vec2> : PlainFieldTraits<Vec2, FieldKind::Vec2> {};
template <> struct FieldTraits<Vec3> : PlainFieldTraits<Vec3, FieldKind::Vec3> {};
template <> struct FieldTraits<Quat> : PlainFieldTraits<Quat, FieldKind::Quat> {};
template <> struct FieldTraits<Color> : PlainFieldTraits<Color, FieldKind::Color> {};
template <> struct FieldTraits<Rect> : PlainFieldTraits<Rect, FieldKind::Rect> {};
template <> struct FieldTraits<LayerMask> : PlainFieldTraits<LayerMask, FieldKind::LayerMask> {};
template <> struct FieldTraits<ObjectRef> : PlainFieldTraits<ObjectRef, FieldKind::Object> {};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldType type() {
        FieldType t{FieldKind::Enum};
        t.enumInfo = &EnumTraits<E>::info();
        return t;
    }
    static Value get(const E& m) { return EnumValue{static_cast<int>(m)}; }
    static bool set(E& m, const Value& v) {
        const auto& info = EnumTraits<E>::info();
        int x;
        if (auto p = v.as<EnumValue>()) x = p->value;
        else if (auto q = v.as<int>()) x = *q;
        else return false;
        if (x < 0 || x >= static_cast<int>(info.values.size())) return false;
        m = static_cast<E>(x);
        return true;
    }
};

// Pointers to assets: const AudioClip*, const Texture*, ... (T::kAssetKind names the kind).
template <class A>
struct FieldTraits<const A*, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static FieldType type() {
        FieldType t{FieldKind::Asset};
        t.assetKind = A::kAssetKind;
        return t;
    }
    static Value get(const A* const& m) { return static_cast<const Asset*>(m); }
    static bool set(const A*& m, const Value& v) {
        if (v.empty()) return m = nullptr, true;
        auto p = v.as<const Asset*>();
        if (!p) return false;
        if (*p == nullptr) return m = nullptr, true;
        auto a = dynamic_cast<const A*>(*p);
        if (!a) return false;
        m = a;
        return true;
    }
};

template <class T>
struct ComponentRefTraits;  // defined in Component.h, where Ref<T> can be resolved

template <class T>
struct FieldTraits<Ref<T>> : ComponentRefTraits<T> {};

template <class X, class A>
struct FieldTraits<std::vector<X, A>> {
    static FieldType type() {
        FieldType t{FieldKind::List};
        t.element = std::make_shared<const FieldType>(FieldTraits<X>::type());
        return t;
    }
    static Value get(const std::vector<X, A>& m) {
        ValueList out;
        out.reserve(m.size());
        for (const auto& x : m) out.push_back(FieldTraits<X>::get(x));
        return out;
    }
    static bool set(std::vector<X, A>& m, const Value& v) {
        auto p = v.as<ValueList>();
        if (!p) return false;
        std::vector<X, A> tmp(p->size());
        for (std::size_t i = 0; i < p->size(); ++i) {
            if constexpr (std::is_same_v<X, bool>) {
                bool b = false;
                if (!FieldTraits<bool>::set(b, (*p)[i])) return false;
                tmp[i] = b;
            } else {
                if (!FieldTraits<X>::set(tmp[i], (*p)[i])) return false;
            }
        }
        m = std::move(tmp);
        return true;
    }
};

namespace detail {
// Field types whose trip through a Value gives back what went in and that hold no reference a
// spawn would remap: texts, and lists of numbers, flags, vectors, names of choices and assets.
template <class M>
struct CopiedAsIs : std::is_same<M, std::string> {};
template <class X, class A>
struct CopiedAsIs<std::vector<X, A>>
    : std::bool_constant<std::is_arithmetic_v<X> || std::is_enum_v<X> || std::is_same_v<X, std::string> ||
                         std::is_same_v<X, Vec2> || std::is_same_v<X, Vec3> || std::is_same_v<X, Quat> ||
                         std::is_same_v<X, Color> || (std::is_pointer_v<X> && std::is_const_v<std::remove_pointer_t<X>>)> {};
}  // namespace detail

struct FieldInfo {
    std::string name;
    std::string doc;  // what it means, in a few words (the catalogue and editors show it)
    FieldType type;
    bool settable = true;  // false: state only, dumped but not set by a scene
    bool readOut = false;  // a value read off the component in place (it may need its object)
    std::function<Value(const Component&)> get;
    std::function<bool(Component&, const Value&)> set;
    // For a list or text with no references inside: a spawned copy takes it as it is, where the
    // trip through a Value would build the list twice.
    std::function<void(Component&, const Component&)> copy;
};

// ---- methods: message receivers, by-name routines and deferred calls ----------------------------

enum class CallResult { Called, StartedRoutine, BadArgument };

struct MethodInfo {
    std::string name;
    MessageName message;
    bool routine = false;
    bool takesArgument = false;
    const char* parameter = "none";  // "int", "float", ... for error messages
    CallResult (*invoke)(Component&, const MessageArg&) = nullptr;
};

namespace detail {

// Argument conversion on delivery. A float reaching an int receiver is rounded to the nearest whole
// number (halves away from zero); an int reaching a float receiver is widened. A receiver without
// a parameter ignores the argument.
template <class P>
struct ArgConv;
template <>
struct ArgConv<int> {
    static constexpr const char* name = "int";
    static bool get(const MessageArg& a, int& out) {
        if (auto p = std::get_if<int>(&a.v)) return out = *p, true;
        if (auto p = std::get_if<float>(&a.v)) return out = static_cast<int>(std::lround(*p)), true;
        return false;
    }
};
template <>
struct ArgConv<float> {
    static constexpr const char* name = "float";
    static bool get(const MessageArg& a, float& out) {
        if (auto p = std::get_if<float>(&a.v)) return out = *p, true;
        if (auto p = std::get_if<int>(&a.v)) return out = static_cast<float>(*p), true;
        return false;
    }
};
template <>
struct ArgConv<double> {
    static constexpr const char* name = "float";
    static bool get(const MessageArg& a, double& out) {
        float f;
        if (!ArgConv<float>::get(a, f)) return false;
        out = f;
        return true;
    }
};
template <>
struct ArgConv<bool> {
    static constexpr const char* name = "bool";
    static bool get(const MessageArg& a, bool& out) {
        if (auto p = std::get_if<int>(&a.v)) return out = *p != 0, true;
        return false;
    }
};
template <>
struct ArgConv<std::vector<int>> {
    static constexpr const char* name = "int array";
    static bool get(const MessageArg& a, std::vector<int>& out) {
        if (auto p = std::get_if<std::vector<int>>(&a.v)) return out = *p, true;
        return false;
    }
};
template <>
struct ArgConv<Vec3> {
    static constexpr const char* name = "vector";
    static bool get(const MessageArg& a, Vec3& out) {
        if (auto p = std::get_if<Vec3>(&a.v)) return out = *p, true;
        return false;
    }
};
template <>
struct ArgConv<std::string> {
    static constexpr const char* name = "string";
    static bool get(const MessageArg& a, std::string& out) {
        if (auto p = std::get_if<std::string>(&a.v)) return out = *p, true;
        return false;
    }
};
template <>
struct ArgConv<Notification> {
    static constexpr const char* name = "Notification";
    static bool get(const MessageArg& a, const Notification*& out) {
        if (auto p = std::get_if<const Notification*>(&a.v); p && *p) return out = *p, true;
        return false;
    }
};

template <class F>
struct MemberFn;
template <class T, class R>
struct MemberFn<R (T::*)()> {
    using Class = T;
    using Result = R;
    using Param = void;
};
template <class T, class R, class P>
struct MemberFn<R (T::*)(P)> {
    using Class = T;
    using Result = R;
    using Param = std::remove_cvref_t<P>;
};

// Starts a routine on the component (defined in Component.cpp, where Routine is complete).
template <class R>
CallResult finish(Component& c, R&& result);

template <auto Fn>
CallResult invokeThunk(Component& comp, const MessageArg& arg) {
    using M = MemberFn<decltype(Fn)>;
    using T = typename M::Class;
    using R = typename M::Result;
    using P = typename M::Param;
    T& self = static_cast<T&>(comp);
    if constexpr (std::is_void_v<P>) {
        if constexpr (std::is_same_v<R, Routine>) return finish(comp, (self.*Fn)());
        else {
            (self.*Fn)();
            return CallResult::Called;
        }
    } else if constexpr (std::is_same_v<P, Notification>) {
        const Notification* n = nullptr;
        if (!ArgConv<Notification>::get(arg, n)) return CallResult::BadArgument;
        if constexpr (std::is_same_v<R, Routine>) return finish(comp, (self.*Fn)(*n));
        else {
            (self.*Fn)(*n);
            return CallResult::Called;
        }
    } else {
        P p{};
        if (!ArgConv<P>::get(arg, p)) return CallResult::BadArgument;
        if constexpr (std::is_same_v<R, Routine>) return finish(comp, (self.*Fn)(std::move(p)));
        else {
            (self.*Fn)(std::move(p));
            return CallResult::Called;
        }
    }
}

}  // namespace detail

// ---- the class description ---------------------------------------------------------------------

struct EntryFlags {
    bool awake = false, start = false, fixedUpdate = false, update = false, lateUpdate = false, onGUI = false;
    // The physics callbacks: most classes take none, and a step has many touching pairs.
    bool onTriggerEnter = false, onTriggerStay = false, onTriggerExit = false;
    bool onCollisionEnter = false, onCollisionStay = false, onCollisionExit = false;
};

// A problem a class finds in its own field values after a scene set them (a zero radius, a
// negative mass): the loader reports it at the field's position and refuses the scene.
struct FieldProblem {
    std::string field;
    std::string message;
};

class ClassInfo {
public:
    std::string name;      // the registered name: what scene files and dumps use
    std::string cppName;   // the C++ class name
    std::string summary;   // one line on what it is for (the catalogue and editors show it)
    const ClassInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    std::vector<FieldInfo> fields;                       // base class fields first
    std::vector<MethodInfo> methods;
    EntryFlags entries;
    std::type_index cppType = typeid(void);
    // A behaviour written for the game, as opposed to an engine component (sound source, collider,
    // screen texture…): what "switch off the scripts" means when a weapon is put away or the
    // player dies. Engine classes are the ones in namespace rm.
    bool script = true;
    std::function<void(const Component&, std::vector<FieldProblem>&)> validate;  // optional
    // Checks that need the component on its object (what else the object or its ancestors carry),
    // run by the loader once the scene is built and wired, before any awake entry.
    std::function<void(const Component&, std::vector<FieldProblem>&)> validateAttached;  // optional

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::uint32_t messageId) const {
        return messageId < idCount_ ? byId_[messageId] : nullptr;
    }
    const MethodInfo* method(const MessageName& m) const { return method(m.id()); }
    const MethodInfo* findMethod(std::string_view n) const;
    bool isA(const ClassInfo& other) const;

    void finish();  // builds the id table; called once the description is complete
    const MethodInfo* const* methodTable() const { return byId_; }
    std::uint32_t methodTableSize() const { return idCount_; }

private:
    std::vector<const MethodInfo*> byIdStore_;
    const MethodInfo* const* byId_ = nullptr;
    std::uint32_t idCount_ = 0;
};

// All classes described in the program.
class ClassRegistry {
public:
    static ClassRegistry& instance();
    void add(const ClassInfo& info);
    const ClassInfo* find(std::string_view registeredName) const;
    const ClassInfo* findByType(std::type_index t) const;
    const std::vector<const ClassInfo*>& all() const { return classes_; }
    // The known name closest to `name` (for "did you mean" in scene errors); empty if none is close.
    std::string nearest(std::string_view name) const;

private:
    std::vector<const ClassInfo*> classes_;
};

std::string nearestName(std::string_view name, const std::vector<std::string>& candidates);
bool isEngineType(const std::type_info& t);  // declared in namespace rm (or one inside it)

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // A field the scene may set.
    template <class M>
    ClassBuilder& field(const char* name, M T::*member) {
        return add<M>(name, member, true);
    }
    // State: dumped, copied into spawned copies, but not settable from a scene file.
    template <class M>
    ClassBuilder& state(const char* name, M T::*member) {
        return add<M>(name, member, false);
    }
    // A field of a plain record the component holds, named "record.field" (as a dump writes it); a
    // scene may also set a record's fields together: "record": {"field": value, ...}.
    template <class R, class M>
    ClassBuilder& recordField(const char* record, R T::*rec, const char* name, M R::*member) {
        FieldInfo f;
        f.name = std::string(record) + "." + name;
        f.type = FieldTraits<M>::type();
        f.get = [rec, member](const Component& c) { return FieldTraits<M>::get((static_cast<const T&>(c).*rec).*member); };
        f.set = [rec, member](Component& c, const Value& v) { return FieldTraits<M>::set((static_cast<T&>(c).*rec).*member, v); };
        replaceOrAdd(std::move(f));
        return *this;
    }
    // A field behind accessors (for fields whose change must reach a subsystem at once).
    template <class M, class Get, class Set>
    ClassBuilder& property(const char* name, Get getter, Set setter, bool settable = true) {
        FieldInfo f;
        f.name = name;
        f.type = FieldTraits<M>::type();
        f.settable = settable;
        f.readOut = !settable;
        f.get = [getter](const Component& c) { return FieldTraits<M>::get(getter(static_cast<const T&>(c))); };
        f.set = [getter, setter](Component& c, const Value& v) {
            M m = getter(static_cast<const T&>(c));
            if (!FieldTraits<M>::set(m, v)) return false;
            setter(static_cast<T&>(c), m);
            return true;
        };
        replaceOrAdd(std::move(f));
        return *this;
    }
    // One line on what the class is for: `c.about("A door that opens when used or shot.")`.
    ClassBuilder& about(const char* text) {
        info_.summary = text;
        return *this;
    }
    // What the field described just before means: `c.field("openTime", &Door::openTime).means("...")`.
    ClassBuilder& means(const char* text) {
        for (auto& f : info_.fields)
            if (f.name == lastField_) f.doc = text;
        return *this;
    }
    // A message receiver, by-name routine or deferred-call target.
    template <auto Fn>
    ClassBuilder& method(const char* name) {
        using M = detail::MemberFn<decltype(Fn)>;
        static_assert(std::is_base_of_v<typename M::Class, T>, "method of another class");
        MethodInfo m;
        m.name = name;
        m.message = MessageName(name);
        m.routine = std::is_same_v<typename M::Result, Routine>;
        m.takesArgument = !std::is_void_v<typename M::Param>;
        if constexpr (!std::is_void_v<typename M::Param>) m.parameter = detail::ArgConv<typename M::Param>::name;
        m.invoke = &detail::invokeThunk<Fn>;
        for (auto& existing : info_.methods)
            if (existing.name == m.name) {
                existing = m;  // a derived class overrides the base's receiver
                return *this;
            }
        info_.methods.push_back(m);
        return *this;
    }
    // Checks of the values a scene set, run by the loader before anything starts.
    template <class F>
    ClassBuilder& validate(F check) {
        auto prev = info_.validate;
        info_.validate = [prev, check](const Component& c, std::vector<FieldProblem>& out) {
            if (prev) prev(c, out);
            check(static_cast<const T&>(c), out);
        };
        return *this;
    }
    // Checks of the component in its place, once the scene is built (see ClassInfo).
    template <class F>
    ClassBuilder& validateAttached(F check) {
        auto prev = info_.validateAttached;
        info_.validateAttached = [prev, check](const Component& c, std::vector<FieldProblem>& out) {
            if (prev) prev(c, out);
            check(static_cast<const T&>(c), out);
        };
        return *this;
    }
    // Inherit the description of a base component class.
    template <class B>
    ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        const ClassInfo& b = B::staticClass();
        info_.base = &b;
        auto own = std::move(info_.fields);
        auto ownMethods = std::move(info_.methods);
        info_.fields = b.fields;
        info_.methods = b.methods;
        if (b.validate && !info_.validate) info_.validate = b.validate;
        if (b.validateAttached && !info_.validateAttached) info_.validateAttached = b.validateAttached;
        for (auto& f : own) replaceOrAdd(std::move(f));
        for (auto& m : ownMethods) info_.methods.push_back(m);
        return *this;
    }

    static const ClassInfo& build(const char* registeredName, const char* cppName, void (*describe)(ClassBuilder&)) {
        auto* info = new ClassInfo();  // lives for the program
        info->name = registeredName;
        info->cppName = cppName;
        info->cppType = typeid(T);
        info->script = !isEngineType(typeid(T));
        static_assert(alignof(T) <= alignof(std::max_align_t), "the components' pool hands out blocks of the usual alignment");
        if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Component>(new T()); };
        info->entries = entryFlags();
        ClassBuilder b(*info);
        describe(b);
        info->finish();
        ClassRegistry::instance().add(*info);
        return *info;
    }

private:
    template <class M>
    ClassBuilder& add(const char* name, M T::*member, bool settable) {
        FieldInfo f;
        f.name = name;
        f.type = FieldTraits<M>::type();
        f.settable = settable;
        f.get = [member](const Component& c) { return FieldTraits<M>::get(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Value& v) { return FieldTraits<M>::set(static_cast<T&>(c).*member, v); };
        if constexpr (detail::CopiedAsIs<M>::value)
            f.copy = [member](Component& c, const Component& from) { static_cast<T&>(c).*member = static_cast<const T&>(from).*member; };
        replaceOrAdd(std::move(f));
        return *this;
    }
    void replaceOrAdd(FieldInfo f) {
        lastField_ = f.name;
        for (auto& e : info_.fields)
            if (e.name == f.name) {
                e = std::move(f);
                return;
            }
        info_.fields.push_back(std::move(f));
    }
    static EntryFlags entryFlags();  // defined in Component.h

    ClassInfo& info_;
    std::string lastField_;
};

struct ClassRegistrar {
    explicit ClassRegistrar(const ClassInfo& (*get)()) { get(); }
};

}  // namespace rm

// Inside the class body: declares the class's description.
#define RM_COMPONENT_CLASS(T) \
public:                       \
    static const ::rm::ClassInfo& staticClass();

// In the class's source file, in the class's namespace, followed by the description's body, which
// sees the builder as `c`.
#define RM_DESCRIBE(T, RegisteredName)                                                             \
    static void rmDescribe_##T(::rm::ClassBuilder<T>& c);                                          \
    const ::rm::ClassInfo& T::staticClass() {                                                      \
        static const ::rm::ClassInfo& info = ::rm::ClassBuilder<T>::build(RegisteredName, #T, &rmDescribe_##T); \
        return info;                                                                               \
    }                                                                                              \
    [[maybe_unused]] static const ::rm::ClassRegistrar rmRegistrar_##T(&T::staticClass);           \
    static void rmDescribe_##T([[maybe_unused]] ::rm::ClassBuilder<T>& c)
