#pragma once
// The base of every behaviour and engine component. The engine calls the entries that a class
// overrides; a class that overrides none costs nothing per frame.
#include "engine/core/ClassInfo.h"
#include "engine/core/Handle.h"
#include "engine/routines/Routine.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rm {

class SceneObject;
class World;
class Random;
class Input;
struct Time;
class Collider;
struct Collision;
struct ControllerColliderHit;

// A container allocator on the components' pool: a list that each spawned copy builds anew comes
// back from the pool once the copy before it is gone, so it needs no heap in a warm level.
template <class T>
struct ComponentStorage;

class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Components come and go with every spawn: their storage comes from a pool of blocks kept by
    // size (engine/core/BlockPool.h), so a spawn of a warm level needs no heap for them.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // The same pool, for what a component keeps beside itself and makes anew in each copy (an
    // animation's clip states, a body's collider lists): see ComponentStorage.
    static void* allocateStorage(std::size_t size);
    static void releaseStorage(void* p, std::size_t size) noexcept;

    SceneObject& object() const { return *object_; }
    World& world() const;
    const ClassInfo& classInfo() const { return *info_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Entries the engine calls (override what the class needs; keep them public).
    virtual void awake() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGUI() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Physics callbacks, after each physics step.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    // The character capsule reports every collider it touched during a move.
    virtual void onControllerColliderHit(const ControllerColliderHit&) {}
    // Mouse button 0 went down over this object's collider, seen through the main camera
    // (engine/physics/MousePicker.h).
    virtual void onMouseDown() {}

    // Timed routines owned by this component's object.
    RoutineRef startRoutine(Routine routine);
    // Start one of this class's routines by name, with or without an argument. An unknown name, or
    // a method that is not a routine, writes one log line and starts nothing.
    RoutineRef startRoutine(std::string_view name, MessageArg arg = {});
    void stopRoutine(RoutineRef ref);

    // Deferred calls of an own method by name.
    void invoke(std::string_view method, float delaySeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();  // all of this component's
    bool isInvoking(std::string_view method) const;

    // Shorthands.
    const Time& time() const;
    Random& random() const;
    Input& input() const;
    template <class T>
    T* getComponent() const;

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    const ClassInfo* info_ = nullptr;
    // The class's receiver table, kept here so delivery reads it without going through info_.
    const MethodInfo* const* methods_ = nullptr;
    std::uint32_t methodCount_ = 0;
    ComponentTable::Key key_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool awaitingStart_ = false;  // in the world's list of start entries to run
    RoutineRef lastStarted_{};
    friend class ComponentRefBase;
};

template <class T>
struct ComponentStorage {
    using value_type = T;
    ComponentStorage() = default;
    template <class U>
    ComponentStorage(const ComponentStorage<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Component::allocateStorage(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Component::releaseStorage(p, n * sizeof(T)); }
    friend bool operator==(const ComponentStorage&, const ComponentStorage&) { return true; }
};

namespace detail {
template <class R>
CallResult finish(Component& c, R&& r) {
    c.startRoutine(std::forward<R>(r));
    return CallResult::StartedRoutine;
}
}  // namespace detail

template <class T>
EntryFlags ClassBuilder<T>::entryFlags() {
    EntryFlags f;
    f.awake = !std::is_same_v<decltype(&T::awake), void (Component::*)()>;
    f.start = !std::is_same_v<decltype(&T::start), void (Component::*)()>;
    f.fixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
    f.update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    f.lateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
    f.onGUI = !std::is_same_v<decltype(&T::onGUI), void (Component::*)()>;
    f.onTriggerEnter = !std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>;
    f.onTriggerStay = !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>;
    f.onTriggerExit = !std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)>;
    f.onCollisionEnter = !std::is_same_v<decltype(&T::onCollisionEnter), void (Component::*)(const Collision&)>;
    f.onCollisionStay = !std::is_same_v<decltype(&T::onCollisionStay), void (Component::*)(const Collision&)>;
    f.onCollisionExit = !std::is_same_v<decltype(&T::onCollisionExit), void (Component::*)(const Collision&)>;
    return f;
}

// A field of type Ref<T>: the scene names an object; the field takes that object's first T.
template <class T>
struct ComponentRefTraits {
    static FieldType type() {
        FieldType t{FieldKind::Component};
        t.componentClass = [] { return &T::staticClass(); };
        return t;
    }
    static Value get(const Ref<T>& m);
    static bool set(Ref<T>& m, const Value& v);
};

}  // namespace rm

// Everything that needs both classes complete lives at the end of SceneObject.h.
#include "engine/core/SceneObject.h"
