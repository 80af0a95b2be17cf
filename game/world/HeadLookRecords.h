#pragma once
// Data for a head-look controller, which bends a chain of a character's joints towards where it
// looks: a bending segment (the chain from firstTransform to lastTransform, how far and how fast it
// may bend) and a joint left out of the bend. Plain records with no behaviour of their own; a level
// puts them on a character's objects for the controller to read.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

class BendingSegment : public rm::Component {
    RM_COMPONENT_CLASS(BendingSegment)
public:
    rm::ObjectRef firstTransform;
    rm::ObjectRef lastTransform;
    float thresholdAngleDifference = 0;
    float bendingMultiplier = 0.6f;
    float maxAngleDifference = 30;
    float maxBendingAngle = 80;
    float responsiveness = 5;
    float angleH = 0;
    float angleV = 0;
    rm::Vec3 dirUp{0.0f};
    rm::Vec3 referenceLookDir{0.0f};
    rm::Vec3 referenceUpDir{0.0f};
    int chainLength = 0;
    std::vector<rm::Quat> origRotations;
};

class NonAffectedJoints : public rm::Component {
    RM_COMPONENT_CLASS(NonAffectedJoints)
public:
    rm::ObjectRef joint;
    float effect = 0;
};
