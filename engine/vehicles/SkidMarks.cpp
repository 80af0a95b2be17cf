/*
 * Turns the sliding contacts reported for each wheel into joined segments, and hands them out
 * oldest first. The first sliding contact only opens a trail; later ones add a segment once the
 * point has moved far enough, and slow slip or end() closes the trail. All trails share one store
 * that fills up and then becomes a ring, so one wheel's new mark can replace another's old one.
 */
#include "engine/vehicles/SkidMarks.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rm {

RM_DESCRIBE(SkidMarks, "SkidMarks") {
    c.about("Draws the tyre marks that sliding wheels lay on the ground, keeping the newest.");
    c.base<Renderer>();
    c.field("maxMarks", &SkidMarks::maxMarks).means("most segments kept; the oldest go first");
    c.field("minSlip", &SkidMarks::minSlip).means("slip speed above which a wheel lays marks, m/s");
    c.field("segmentLength", &SkidMarks::segmentLength).means("metres a wheel moves between two segments");
    c.field("width", &SkidMarks::width).means("width of a mark, metres");
    c.field("lift", &SkidMarks::lift).means("metres above the ground, so marks do not flicker into it");
    c.property<int>(
        "markCount", [](const SkidMarks& s) { return s.markCount(); }, [](SkidMarks&, int) {}, false).means("segments kept now");
    c.validate([](const SkidMarks& s, std::vector<FieldProblem>& out) {
        if (s.maxMarks < 1) out.push_back({"maxMarks", "a trail needs room for one mark at least, not " + std::to_string(s.maxMarks)});
        if (!(s.segmentLength > 0)) out.push_back({"segmentLength", "a mark's length must be more than zero"});
    });
}

void SkidMarks::lay(std::uint64_t trail, Vec3 point, Vec3 normal, float slip) {
    if (slip <= minSlip) {
        end(trail);
        return;
    }
    Vec3 p = point + normal * lift;
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Trail& t) { return t.id == trail; });
    if (it == open_.end()) {
        open_.push_back({trail, p});  // the trail starts here; its first mark comes one length on
        return;
    }
    // The last point stays put here, so short steps add up: at 0.1 m a step and a length of 0.25
    // m, the third step lays a 0.3 m mark.
    if (math::distance(it->last, p) < segmentLength) return;
    Segment s;
    s.from = it->last;
    s.to = p;
    s.normal = normal;
    s.width = width;
    // With minSlip at 2.5, a slide of 5 m/s gives (5 - 2.5) / 5 = 0.5.
    s.intensity = math::clamp01((slip - minSlip) / 5.0f);
    std::size_t cap = static_cast<std::size_t>(std::max(maxMarks, 1));
    if (segments_.size() < cap) {
        segments_.push_back(s);
    } else {
        // In a full ring of 4, the next segment replaces slot 0 and leaves next_ at 1, now the
        // oldest.
        if (next_ >= segments_.size()) next_ = 0;
        segments_[next_++] = s;
    }
    it->last = p;
}

void SkidMarks::end(std::uint64_t trail) {
    std::erase_if(open_, [&](const Trail& t) { return t.id == trail; });
}

std::vector<SkidMarks::Segment> SkidMarks::segments() const {
    std::size_t cap = static_cast<std::size_t>(std::max(maxMarks, 1));
    if (segments_.size() < cap) return segments_;
    // With next_ at 1 in a ring of 4 the order is 1, 2, 3, 0. The modulo turns a next_ equal to
    // the size into 0.
    std::vector<Segment> out(segments_.begin() + static_cast<std::ptrdiff_t>(next_ % segments_.size()), segments_.end());
    out.insert(out.end(), segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(next_ % segments_.size()));
    return out;
}

}  // namespace rm
