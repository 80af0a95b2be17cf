/*
 * Forwards nearly all of a component's work to the world, which it reaches through the owning
 * object, and keeps just the enabled flag and the last started routine here. The object pointer
 * must therefore be set before world() or anything built on it is used. Storage for components and
 * their side lists comes from one shared pool.
 */
#include "engine/core/Component.h"

#include "engine/core/BlockPool.h"
#include "engine/core/World.h"

namespace rm {

ComponentRefBase::ComponentRefBase(const Component* c) {
    // A null, destroyed or unattached component leaves table_ null, so getBase() gives null
    // without a lookup.
    if (c && !c->destroyed_ && c->object_) {
        table_ = &c->object_->world().componentTable();
        key_ = c->key_;
    }
}

Component::~Component() = default;

namespace {
// Constant-initialised, as a component of a static object may be freed late.
constinit BlockPool g_components;
}  // namespace

void* Component::operator new(std::size_t size) { return g_components.allocate(size); }
// The virtual destructor makes size that of the most derived class, matching what operator new
// received.
void Component::operator delete(void* p, std::size_t size) noexcept { g_components.release(p, size); }
void* Component::allocateStorage(std::size_t size) { return g_components.allocate(size); }
void Component::releaseStorage(void* p, std::size_t size) noexcept { g_components.release(p, size); }

World& Component::world() const { return object_->world(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    // Set before the world is told, so a nested call with the same value returns at once.
    enabled_ = on;
    if (object_->isTemplate()) return;
    if (on) world().enableComponent(*this);
    else world().disableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy() && !object_->isTemplate();
}

RoutineRef Component::startRoutine(Routine routine) {
    // The component's own enabled flag is not tested: a disabled component on an active object can
    // still start routines.
    if (destroyed_ || object_->destroyed() || object_->pendingDestroy() || !object_->activeInHierarchy()) {
        log().error("Cannot start a routine on '" + object_->name() + "': the object is inactive or destroyed");
        return {};
    }
    lastStarted_ = world().routines().start(std::move(routine), object_->routineOwner());
    return lastStarted_;
}

RoutineRef Component::startRoutine(std::string_view name, MessageArg arg) {
    const MethodInfo* m = info_->findMethod(name);
    if (!m || !m->routine) {
        log().error("Routine '" + std::string(name) + "' not found on " + info_->name + " of '" + object_->name() + "'");
        return {};
    }
    // Starting goes through the method's thunk so the argument converts like a message's.
    lastStarted_ = RoutineRef{};
    // The thunk returns only a CallResult, so the reference comes back through lastStarted_,
    // cleared first so that a refused start doesn't return an earlier routine.
    CallResult r = m->invoke(*this, arg);
    if (r == CallResult::BadArgument) {
        log().error("Routine '" + std::string(name) + "' of " + info_->name + " cannot take the argument " +
                    arg.describe());
        return {};
    }
    return lastStarted_;
}

void Component::stopRoutine(RoutineRef ref) { world().routines().kill(ref); }

void Component::invoke(std::string_view method, float delay) { world().invoke(*this, method, delay); }
void Component::cancelInvoke(std::string_view method) { world().cancelInvoke(*this, method); }
void Component::cancelInvoke() { world().cancelInvoke(*this, {}); }
bool Component::isInvoking(std::string_view method) const { return world().isInvoking(*this, method); }

const Time& Component::time() const { return world().time(); }
Random& Component::random() const { return world().random(); }
Input& Component::input() const { return world().input(); }

}  // namespace rm
