/*
 * Registers two plain data records, tying each field to a name and a meaning. No code here reads
 * or computes the values. They are separate components, and no field links one to the other.
 */
#include "game/world/HeadLookRecords.h"

#include "engine/core/ClassInfo.h"

using namespace rm;

// The fields fall into two groups. Those up to responsiveness name the chain and set its limits;
// those from angleH on start at zero or empty and describe the bend and pose of the moment.
RM_DESCRIBE(BendingSegment, "BendingSegment") {
    c.about("A record for a head-look controller: a chain of joints that bends towards the look target, and how.");
    c.field("firstTransform", &BendingSegment::firstTransform).means("the first joint of the chain");
    c.field("lastTransform", &BendingSegment::lastTransform).means("the last joint of the chain");
    // The default of 0 ignores no difference at all.
    c.field("thresholdAngleDifference", &BendingSegment::thresholdAngleDifference).means("degrees of difference ignored");
    // A share, not an angle: 0.6 of a 50 degree difference is 30 degrees.
    c.field("bendingMultiplier", &BendingSegment::bendingMultiplier).means("share of the difference the chain bends by");
    c.field("maxAngleDifference", &BendingSegment::maxAngleDifference).means("degrees of difference at most");
    c.field("maxBendingAngle", &BendingSegment::maxBendingAngle).means("degrees the chain bends at most");
    c.field("responsiveness", &BendingSegment::responsiveness).means("how fast the bend follows");
    c.field("angleH", &BendingSegment::angleH).means("the present sideways bend, degrees");
    c.field("angleV", &BendingSegment::angleV).means("the present up-down bend, degrees");
    c.field("dirUp", &BendingSegment::dirUp).means("the up direction the controller works out for the chain");
    c.field("referenceLookDir", &BendingSegment::referenceLookDir).means("the chain's look direction before bending");
    c.field("referenceUpDir", &BendingSegment::referenceUpDir).means("the chain's up direction before bending");
    // Starts at 0 even when both end joints are set, as nothing here counts the joints between
    // them.
    c.field("chainLength", &BendingSegment::chainLength).means("joints in the chain");
    // Empty at first, in step with a chainLength of 0.
    c.field("origRotations", &BendingSegment::origRotations).means("the joints' rotations before bending");
}

RM_DESCRIBE(NonAffectedJoints, "NonAffectedJoints") {
    c.about("A record for a head-look controller: a joint kept out of the bend, by how much.");
    c.field("joint", &NonAffectedJoints::joint).means("the joint");
    // The default of 0 keeps the joint out of the bend entirely; 0.25 would leave it a quarter.
    c.field("effect", &NonAffectedJoints::effect).means("how much of the bend it still takes, 0 to 1");
}
