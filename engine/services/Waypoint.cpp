/*
 * Answers which waypoints exist, which is nearest and which are linked, from lists kept until
 * something marks them dirty. Enabling, disabling or destroying a waypoint, or changing its links,
 * only sets the flag; the next query rebuilds everything in one go. Each build has its own stamp,
 * written to the waypoints it includes, and connected() compares stamps to tell whether a
 * waypoint's list belongs to the current build.
 */
#include "engine/services/Waypoint.h"

#include "engine/core/World.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace rm {

RM_DESCRIBE(Waypoint, "Waypoint") {
    c.about("A point of the zombies' patrol graph, linked to the waypoints a zombie may walk to next.");
    c.field("connections", &Waypoint::connections).means("the waypoints a zombie may walk to from here; links go both ways");
}

// The world's list of waypoints and their connections. Levels hold tens of waypoints and enemies
// ask every frame, so the lists are kept and rebuilt only when the set of waypoints changes.
class WaypointGraph : public System {
public:
    explicit WaypointGraph(World& w) : System(w) {}

    void markDirty() { dirty_ = true; }
    std::uint64_t stamp() const { return stamp_; }

    // The reference is to the kept list, which the next rebuild overwrites, so its content should
    // not be relied on across changes to the waypoints.
    const std::vector<Waypoint*>& all() {
        if (dirty_) rebuild();
        return all_;
    }

private:
    void rebuild() {
        dirty_ = false;
        // Raised before use, so the first build is 1 and a waypoint never placed, with stamp 0,
        // cannot match it.
        ++stamp_;
        all_.clear();
        for (SceneObject* o : world_.allObjects()) {
            if (!o->activeInHierarchy() || o->pendingDestroy()) continue;
            for (Waypoint* w : o->getComponents<Waypoint>())
                if (w->enabled()) all_.push_back(w);
        }
        std::unordered_map<const Waypoint*, std::size_t> index;  // scene order, for sorting the links
        for (std::size_t i = 0; i < all_.size(); ++i) index[all_[i]] = i;
        auto indexOf = [&](const Waypoint* w) {
            auto it = index.find(w);
            return it == index.end() ? all_.size() : it->second;
        };
        std::vector<std::vector<std::size_t>> links(all_.size());
        for (std::size_t i = 0; i < all_.size(); ++i) {
            for (const Ref<Waypoint>& r : all_[i]->connections) {
                std::size_t j = indexOf(r.get());
                if (j == all_.size() || j == i) continue;  // gone, inactive, or itself
                links[i].push_back(j);
                links[j].push_back(i);
            }
        }
        for (std::size_t i = 0; i < all_.size(); ++i) {
            auto& l = links[i];
            // If waypoints 0 and 1 name each other, links[0] is {1, 1}; sorting brings equal
            // indices together for unique and puts the links in scene order.
            std::sort(l.begin(), l.end());
            l.erase(std::unique(l.begin(), l.end()), l.end());
            // Waypoints left out keep an older stamp, so their outdated connected_ is not handed
            // out.
            all_[i]->graphStamp_ = stamp_;
            auto& out = all_[i]->connected_;
            out.clear();
            for (std::size_t j : l) out.push_back(all_[j]);
        }
    }

    std::vector<Waypoint*> all_;
    bool dirty_ = true;
    std::uint64_t stamp_ = 0;
};

const std::vector<Waypoint*>& Waypoint::all(World& world) { return world.system<WaypointGraph>().all(); }

Waypoint* Waypoint::nearest(World& world, Vec3 position) {
    Waypoint* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Waypoint* w : all(world)) {
        float d = math::distance(w->object().position(), position);
        if (d < bestDistance) {
            bestDistance = d;
            best = w;
        }
    }
    return best;
}

const std::vector<Waypoint*>& Waypoint::connected() const {
    static const std::vector<Waypoint*> none;
    // A waypoint outside the graph (inactive, disabled, destroyed) leads nowhere.
    auto& graph = world().system<WaypointGraph>();
    // Called for its effect: a pending rebuild may rewrite this waypoint's stamp and list, so it
    // must come before the comparison.
    graph.all();
    return graphStamp_ == graph.stamp() ? connected_ : none;
}

void Waypoint::changeConnections(std::vector<Ref<Waypoint>> links) {
    connections = std::move(links);
    // Assigning connections directly does not set the flag, so the kept lists would stay as they
    // were.
    world().system<WaypointGraph>().markDirty();
}

void Waypoint::onEnable() { world().system<WaypointGraph>().markDirty(); }
void Waypoint::onDisable() {
    // With no graph there is nothing to mark, as a new one starts dirty.
    if (auto* g = world().findSystem<WaypointGraph>()) g->markDirty();
}
void Waypoint::onDestroy() { onDisable(); }

}  // namespace rm
