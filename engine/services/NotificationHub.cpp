/*
 * Keeps observers by notification name and delivers a post by sending each live observer's object
 * a message of that name, with the Notification as its argument. The forms of PostNotification all
 * end in deliver, under a PostLevel that lends storage for the current nesting depth, so a
 * receiver that posts again does not overwrite what the outer post is still walking. Observers are
 * held as Refs, and a post that meets ones that are gone removes them afterwards.
 */
#include "engine/services/NotificationHub.h"

#include "engine/core/World.h"

#include <algorithm>

namespace rm {

RM_DESCRIBE(NotificationHub, "NotificationHub") {
    c.about("The notification hub's object: delivers posted notifications to their observers as named messages.");
}

namespace {
// Where the world keeps its default hub.
class DefaultHubSlot : public System {
public:
    explicit DefaultHubSlot(World& w) : System(w) {}
    Ref<NotificationHub> hub;
};
}  // namespace

NotificationHub& NotificationHub::DefaultCenter(World& world) {
    auto& slot = world.system<DefaultHubSlot>();
    // A hub whose object is marked for destruction counts as gone. The new hub starts with an
    // empty registry; observers of the old one are not carried over.
    if (NotificationHub* h = slot.hub.get(); h && !h->object().pendingDestroy()) return *h;
    SceneObject& o = world.createObject("Default Notification Center");
    auto* hub = o.addComponent<NotificationHub>();
    slot.hub = Ref<NotificationHub>(hub);
    return *hub;
}

void NotificationHub::AddObserver(Component* observer, const std::string& name) {
    if (name.empty()) {
        log().warning("AddObserver: the notification name is empty; the observer is not registered");
        return;
    }
    if (!observer) {
        log().warning("AddObserver: no observer given for \"" + name + "\"");
        return;
    }
    auto& list = registry_[name];
    // Registering the same observer again under a name changes nothing, so it keeps its place and
    // is not sent the message twice.
    for (auto& r : list)
        if (r.get() == observer) return;
    list.emplace_back(observer);
}

void NotificationHub::RemoveObserver(Component* observer, const std::string& name) {
    auto it = registry_.find(name);
    if (it == registry_.end()) return;
    // The name keeps its entry even when the list becomes empty, so a later post does not warn
    // that nobody observes it.
    std::erase_if(it->second, [observer](const Ref<Component>& r) { return r.get() == observer; });
}

void NotificationHub::RemoveObserver(Component* observer) {
    for (auto& [n, list] : registry_) std::erase_if(list, [observer](const Ref<Component>& r) { return r.get() == observer; });
}

struct NotificationHub::PostLevel {
    // A first post creates postings_[0]; a post from one of its receivers creates postings_[1];
    // the next outer post reuses postings_[0]. Adding to the end of a deque leaves references to
    // its elements valid, which the outer level's posting needs.
    explicit PostLevel(NotificationHub& hub) : hub(hub), posting(hub.postDepth_ == hub.postings_.size() ? hub.postings_.emplace_back() : hub.postings_[hub.postDepth_]) {
        ++hub.postDepth_;
    }
    ~PostLevel() { --hub.postDepth_; }
    NotificationHub& hub;
    Posting& posting;
};

void NotificationHub::PostNotification(Component* sender, std::string_view name) { PostNotification(sender, name, ObjectRef()); }

void NotificationHub::PostNotification(Component* sender, std::string_view name, ObjectRef data) {
    // The record is this depth's own, filled in place: posting a name every frame copies nothing.
    PostLevel level(*this);
    Notification& n = level.posting.record;
    n.sender = Ref<Component>(sender);
    n.name.assign(name);
    n.data = std::move(data);
    deliver(n, level.posting);
}

void NotificationHub::PostNotification(const Notification& n) {
    // The caller's record is delivered as it is; the level lends only its observer list.
    PostLevel level(*this);
    deliver(n, level.posting);
}

void NotificationHub::deliver(const Notification& n, Posting& level) {
    if (n.name.empty()) {
        log().warning("PostNotification: the notification name is empty; nothing is posted");
        return;
    }
    auto it = registry_.find(n.name);
    if (it == registry_.end()) {
        log().warning("PostNotification: nobody observes \"" + n.name + "\"");
        return;
    }
    // Walk a copy: a receiver may register or remove observers. Destroyed observers go after the walk.
    std::vector<Ref<Component>>& observers = level.observers;
    // An observer removed during the walk is therefore still sent this message, and one added
    // during it waits for the next post.
    observers.assign(it->second.begin(), it->second.end());
    MessageName message(n.name);
    bool dropped = false;
    int reached = 0;
    for (auto& r : observers) {
        Component* c = r.get();
        if (!c) {
            dropped = true;
            continue;
        }
        reached += world().sendMessage(c->object(), message, MessageArg(&n), SendOptions::DontRequireReceiver);
    }
    if (dropped) {
        auto& list = registry_[n.name];
        std::erase_if(list, [](const Ref<Component>& r) { return !r.get(); });
    }
    // "observers" counts the whole copy, gone entries included; "receivers" sums what sendMessage
    // returned.
    if (world().tracing())
        world().trace("notification", {{"name", jsonString(n.name)}, {"observers", std::to_string(observers.size())},
                                       {"receivers", std::to_string(reached)}});
}

std::size_t NotificationHub::observerCount(const std::string& name) const {
    auto it = registry_.find(name);
    // Counts observers that are gone too, until a post under this name sweeps them out.
    return it == registry_.end() ? 0 : it->second.size();
}

}  // namespace rm
