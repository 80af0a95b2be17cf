#pragma once
// Skid marks ("SkidMarks"): a renderer holding a trail of flat quads on the ground, laid by the
// wheels that name it while their tyres slide. A wheel sliding faster than `minSlip` m/s lays a
// new segment each time it has moved `segmentLength` metres from its last one, joined to it; a
// wheel that stops sliding ends its trail. The trail keeps the newest `maxMarks` segments (the
// oldest are overwritten), lifted `lift` metres off the surface so the quads do not flicker into it.
// A segment's darkness follows the slide: 0 at minSlip, 1 from minSlip + 5 m/s.
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace rm {

class SkidMarks : public Renderer {
    RM_COMPONENT_CLASS(SkidMarks)
public:
    struct Segment {
        Vec3 from{0.0f}, to{0.0f};  // centre line, world space
        Vec3 normal{0, 1, 0};
        float width = 0.2f;
        float intensity = 0;        // 0..1
    };

    int maxMarks = 512;
    float minSlip = 2.5f;
    float segmentLength = 0.25f;
    float width = 0.22f;
    float lift = 0.02f;

    // A wheel's contact this step; `trail` identifies the wheel.
    void lay(std::uint64_t trail, Vec3 point, Vec3 normal, float slip);
    void end(std::uint64_t trail);

    int markCount() const { return static_cast<int>(segments_.size()); }
    // Oldest first.
    std::vector<Segment> segments() const;

private:
    struct Trail {
        std::uint64_t id;
        Vec3 last;
    };
    std::vector<Segment> segments_;  // a ring once full
    std::size_t next_ = 0;
    std::vector<Trail> open_;
};

}  // namespace rm
