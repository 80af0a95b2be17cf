/*
 * Keeps a tree of objects whose poses are stored relative to the parent; world position, rotation
 * and scale are worked out on demand by recursing to the root, so no world pose is cached. World
 * setters convert back through the parent into the local fields, and pose changes end in
 * markPoseChanged, which stamps the whole subtree. The effective active flag, by contrast, is
 * stored and pushed down the tree when an object's own flag or parent changes. Attaching
 * components, sending messages and announcing activation are handed to the World.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <algorithm>

namespace rm {

// A null or destroyed object leaves table_ and key_ at their defaults, giving the same reference
// as one made from nothing.
ObjectRef::ObjectRef(const SceneObject* obj) {
    if (obj && !obj->destroyed()) {
        table_ = &obj->world().objectTable();
        key_ = obj->key_;
    }
}

SceneObject::SceneObject(World& world) : world_(&world) {}
SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log().error("Layer " + std::to_string(layer) + " of object '" + name_ + "' is outside 0..31; keeping " +
                    std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    updateActiveInHierarchy(parentActive);
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    // An unchanged result ends the walk, because the descendants depend only on this value and
    // their own flags. A child switched off by itself thus stays asleep, with its subtree, when
    // its parent wakes.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    auto children = [now](SceneObject& ch) { ch.updateActiveInHierarchy(now); };
    // Templates pass the flag down but never report to activationChanged.
    if (template_) {
        world_->forEachChildAsNow(*this, children);
        return;
    }
    // Parents first when waking (awake/enable go top-down), children first when going to sleep.
    if (now) {
        world_->activationChanged(*this, true);
        world_->forEachChildAsNow(*this, children);
    } else {
        world_->forEachChildAsNow(*this, children);
        world_->activationChanged(*this, false);
    }
}

void SceneObject::setParent(SceneObject* parent, bool worldPoseStays) {
    if (parent == parent_ || destroyed_) return;
    // isChildOf counts the object itself, so this refuses both self-parenting and cycles, which
    // would make the recursive pose getters endless. Templates and live objects cannot be mixed in
    // one tree.
    if (parent && (parent->isChildOf(*this) || parent->template_ != template_)) {
        log().error("Cannot make '" + (parent ? parent->name_ : std::string()) + "' the parent of '" + name_ + "'");
        return;
    }
    // The world pose must be read before parent_ changes, since these getters go through the
    // current parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    } else if (!template_) {
        // Only live objects without a parent are listed in roots_; a parentless template is in no
        // list.
        auto& r = world_->roots_;
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    else if (!template_) world_->roots_.push_back(this);
    if (worldPoseStays) {
        if (parent_) {
            Quat pr = parent_->rotation();
            localRotation_ = glm::normalize(math::inverse(pr) * wr);
            localPosition_ = parent_->inverseTransformPoint(wp);
            Vec3 ps = parent_->lossyScale();
            // World scale is the per-axis product up the chain, so it is divided back out: world 6
            // under a parent of 2 stores 3. An axis where the parent is 0 keeps the world value
            // instead of dividing by zero.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    markPoseChanged();
    // Runs last, so whoever is told of the activation change already sees the new parent and pose.
    // Moving an active object under an inactive parent puts it to sleep here.
    updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        // Without a slash, substr takes the whole remainder. An empty path returns the object
        // itself, and "Holder/" gives the same result as "Holder".
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* ch : cur->children_)
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

std::string SceneObject::path() const {
    std::string out;
    appendPath(out);
    return out;
}

void SceneObject::appendPath(std::string& out) const {
    if (parent_) {
        parent_->appendPath(out);
        out += '/';
    }
    out += name_;
}

void SceneObject::markPoseChanged() {
    ++poseStamp_;
    ++world_->poseEpoch_;
    // Descendants are stamped too, as their world poses derive from this one. The world's epoch
    // therefore rises once per object in the subtree, not once per call.
    for (auto* ch : children_) ch->markPoseChanged();
}

void SceneObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markPoseChanged();
}
void SceneObject::setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    markPoseChanged();
}
void SceneObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    markPoseChanged();
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}
Quat SceneObject::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}
Vec3 SceneObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void SceneObject::setPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markPoseChanged();
}
void SceneObject::setRotation(Quat q) {
    q = glm::normalize(q);
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? glm::normalize(math::inverse(parent_->rotation()) * q) : q;
    markPoseChanged();
}
void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
    // Scale, then rotate, then move; inverseTransformPoint undoes these in the opposite order,
    // leaving an axis undivided where the scale is 0.
    Vec3 p = rotation() * (lossyScale() * local) + position();
    return p;
}
Vec3 SceneObject::transformVector(Vec3 local) const { return rotation() * (lossyScale() * local); }

Vec3 SceneObject::inverseTransformPoint(Vec3 w) const {
    Vec3 d = math::inverse(rotation()) * (w - position());
    Vec3 s = lossyScale();
    return Vec3(s.x != 0 ? d.x / s.x : d.x, s.y != 0 ? d.y / s.y : d.y, s.z != 0 ? d.z / s.z : d.z);
}

void SceneObject::rotate(Vec3 e, bool inWorld) {
    Quat q = math::euler(e);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (inWorld) setRotation(q * rotation());
    else setLocalRotation(localRotation_ * q);
}

void SceneObject::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = math::angleAxis(degrees, axis);
    Vec3 p = position();
    // The offset from the point is turned and added back: around the origin, 90 degrees about y
    // takes (0, 0, 1) to (1, 0, 0). The object then turns by the same amount, so it keeps facing
    // the point the same way.
    setPosition(point + q * (p - point));
    setRotation(q * rotation());
}

void SceneObject::lookAt(Vec3 target, Vec3 upv) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is left as it was.
    if (math::length(d) < 1e-6f) return;
    setRotation(math::lookRotation(d, upv));
}

Component* SceneObject::addComponent(const ClassInfo& info) {
    if (!info.create) {
        log().error("Cannot add component '" + info.name + "' to '" + name_ + "': the class is abstract");
        return nullptr;
    }
    auto c = info.create();
    // Taken before the move below, which gives up ownership of c.
    Component* raw = c.get();
    world_->attachComponent(*this, std::move(c), info);
    return raw;
}

Component* SceneObject::getComponent(const ClassInfo& info) const {
    // The first match in component order wins, and a component of a derived class counts as a
    // match.
    for (auto& c : components_)
        if (!c->destroyed() && c->classInfo().isA(info)) return c.get();
    return nullptr;
}

void SceneObject::sendMessage(MessageName n, const MessageArg& a, SendOptions o) { world_->sendMessage(*this, n, a, o); }
void SceneObject::sendMessageUpwards(MessageName n, const MessageArg& a, SendOptions o) {
    world_->sendMessageUpwards(*this, n, a, o);
}
void SceneObject::broadcastMessage(MessageName n, const MessageArg& a, SendOptions o) {
    world_->broadcastMessage(*this, n, a, o);
}

}  // namespace rm
