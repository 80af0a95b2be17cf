#pragma once
// The patrol graph of a level: scene objects that carry a Waypoint, and for each of them the
// waypoints it connects to. Enemies ask for the waypoint nearest to a position and walk along the
// connections.
//
// A connection is made by naming another waypoint in `connections`; it works both ways, so a level
// only names each link once. The lists that enemies read hold active, enabled waypoints in scene
// order (depth first, as the scene file lists them), never the waypoint itself, each at most once.
// They are rebuilt on the first query after a waypoint appears, goes or changes its links
// (changeConnections), so a query in the middle of a frame always sees the level as it is.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace rm {

class Waypoint : public Component {
    RM_COMPONENT_CLASS(Waypoint)

    // Links the level sets; two-way.
    std::vector<Ref<Waypoint>> connections;

    // Every waypoint this one connects to, in scene order.
    const std::vector<Waypoint*>& connected() const;
    // Replaces the links of this waypoint at run time.
    void changeConnections(std::vector<Ref<Waypoint>> links);

    // The level's waypoints, in scene order.
    static const std::vector<Waypoint*>& all(World& world);
    // The waypoint nearest to `position` (the first in scene order among equals); nullptr when the
    // level has none.
    static Waypoint* nearest(World& world, Vec3 position);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class WaypointGraph;
    std::vector<Waypoint*> connected_;
    std::uint64_t graphStamp_ = 0;  // the graph's build that placed this waypoint, 0 if none
};

}  // namespace rm
