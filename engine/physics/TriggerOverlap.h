#pragma once
// Whether a trigger and what enters it overlap, answered without Bullet's contact generation.
// Internal to engine/physics: the physics step asks it for every trigger pair of plain volumes.
//
// A trigger only needs a yes or no each step, but Bullet works out a full contact for it, and for a
// capsule or box deep inside a large trigger volume that is its penetration solver, every step, for
// every walker in the zone. Here the two volumes are measured as Bullet's own contact tests
// measure them: a ball is a point with its radius, a capsule a segment with its radius, and a box
// is the box shrunk by its margin with the margin put back round it (edges and corners rounded
// by the margin, a few centimetres), except against another box, which Bullet meets sharp.
// Touching counts as overlapping.
#include <LinearMath/btTransform.h>

class btCollisionShape;

namespace rm {

// A box, a ball or a capsule: what triggerVolumesOverlap measures.
bool plainTriggerVolume(const btCollisionShape& shape);
bool triggerVolumesOverlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                           const btTransform& tb);

// How far the segment from..to passes from the surface of a ball or capsule, and how far its start
// lies from it (negative inside), measured as above; false for any other shape.
bool segmentClearance(const btCollisionShape& s, const btTransform& t, const btVector3& from, const btVector3& to,
                      btScalar& clearance, btScalar& fromClearance);

}  // namespace rm
