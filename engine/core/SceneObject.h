#pragma once
// A scene object: name, tag, layer, active flag, place in the hierarchy, pose and components.
// Poses follow the engine's conventions: left-handed, metres, Euler degrees read back in 0..360.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/messages/MessageArg.h"
#include "engine/messages/MessageName.h"
#include "engine/routines/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

class Component;
class ClassInfo;
class World;

class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    // Unique in the world and increasing with creation: the stable order of ties.
    std::uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool isTemplate() const { return template_; }
    bool destroyed() const { return destroyed_; }       // destroyed (or marked for destruction now)
    bool pendingDestroy() const { return pendingDestroy_; }
    // A root object kept when another scene is loaded: the scene load spares it and everything
    // under it (a helper that plays or watches several scenes in one run). Unloading a scene by
    // name still removes the roots that scene placed.
    bool keptAcrossLoads() const { return keptAcrossLoads_; }
    void keepAcrossLoads(bool on = true) { keptAcrossLoads_ = on; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    SceneObject* root();
    // Re-parent; with worldPoseStays the world pose is kept, otherwise the local pose.
    void setParent(SceneObject* parent, bool worldPoseStays = true);
    // A descendant by path of child names ("Holder/Rifle"); nullptr if missing.
    SceneObject* find(std::string_view path) const;
    bool isChildOf(const SceneObject& ancestor) const;  // itself counts
    std::string path() const;  // "Root/Child/This"
    void appendPath(std::string& out) const;  // the same, added to out

    // Local pose.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(math::euler(e)); }
    void setLocalScale(Vec3 s);

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(math::euler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * math::forward(); }
    Vec3 right() const { return rotation() * math::right(); }
    Vec3 up() const { return rotation() * math::up(); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 transformVector(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 inverseTransformDirection(Vec3 world) const { return math::inverse(rotation()) * world; }
    void translate(Vec3 d, bool inWorld = false) { setPosition(position() + (inWorld ? d : transformDirection(d))); }
    void rotate(Vec3 eulerDegrees, bool inWorld = false);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    void lookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0));

    // Bumped by every change of this object's world pose (its own or an ancestor's), so a subsystem
    // can tell cheaply whether a body must be moved.
    std::uint64_t poseStamp() const { return poseStamp_; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* addComponent(const ClassInfo& info);
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(T::staticClass()));
    }
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // The same list added to out, whose storage the caller keeps from call to call.
    template <class T>
    void appendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // f(T*) for each component getComponentsInChildren would list, in its order, with no vector.
    template <class T, class F>
    void forEachComponentInChildren(F&& f, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    Component* getComponent(const ClassInfo& info) const;

    // Named messages (see World for the rules). A missing receiver logs an error when required.
    void sendMessage(MessageName name, const MessageArg& arg = {}, SendOptions opt = SendOptions::RequireReceiver);
    void sendMessageUpwards(MessageName name, const MessageArg& arg = {},
                            SendOptions opt = SendOptions::RequireReceiver);
    void broadcastMessage(MessageName name, const MessageArg& arg = {},
                          SendOptions opt = SendOptions::RequireReceiver);

    RoutineOwner& routineOwner() { return routines_; }
    ObjectRef ref() const { return ObjectRef(this); }

private:
    friend class World;
    friend class ObjectRef;
    explicit SceneObject(World& world);
    void markPoseChanged();
    void updateActiveInHierarchy(bool parentActive);

    World* world_;
    std::uint64_t id_ = 0;
    std::size_t ownedIndex_ = 0;  // place in the world's list of objects
    ObjectTable::Key key_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool template_ = false;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool keptAcrossLoads_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    std::uint64_t poseStamp_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    RoutineOwner routines_;
};

namespace detail {
// Whether c is a T: by the class descriptions when T has one (a pointer walk up the base classes),
// else by the language's cast, which across our shared libraries compares type names.
template <class T>
concept Described = requires { T::staticClass(); };
template <class T>
T* componentAs(Component* c) {
    if constexpr (Described<T>) return c->classInfo().isA(T::staticClass()) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (!c->destroyed())
            if (auto p = detail::componentAs<T>(c.get())) return p;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed())
            if (auto p = detail::componentAs<T>(c.get())) out.push_back(p);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
    if (auto p = getComponent<T>()) return p;
    for (auto* ch : children_)
        if (auto p = ch->getComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    appendComponentsInChildren(out, includeInactive);
    return out;
}

template <class T>
void SceneObject::appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    forEachComponentInChildren<T>([&out](T* p) { out.push_back(p); }, includeInactive);
}

template <class T, class F>
void SceneObject::forEachComponentInChildren(F&& f, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return;
    for (auto& c : components_)
        if (!c->destroyed())
            if (auto p = detail::componentAs<T>(c.get())) f(p);
    for (auto* ch : children_) ch->forEachComponentInChildren<T>(f, includeInactive);
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto p = o->getComponent<T>()) return p;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

template <class T>
Value ComponentRefTraits<T>::get(const Ref<T>& m) {
    T* c = m.get();
    return c ? Value(ObjectRef(&c->object())) : Value(ObjectRef());
}

template <class T>
bool ComponentRefTraits<T>::set(Ref<T>& m, const Value& v) {
    if (v.empty()) return m = Ref<T>(), true;
    auto p = v.as<ObjectRef>();
    if (!p) return false;
    SceneObject* o = p->get();
    if (!o) return m = Ref<T>(), true;
    T* c = o->getComponent<T>();
    if (!c) return false;
    m = Ref<T>(c);
    return true;
}

}  // namespace rm
