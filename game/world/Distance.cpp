/*
 * Measures the straight-line distance to target in each update, keeps it as text in
 * currentDistance and copies that to the text mesh if there is one. Without a target both keep
 * what they last held.
 */
#include "game/world/Distance.h"

#include "engine/core/World.h"
#include "engine/gui/TextMesh.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(Distance, "Distance") {
    c.about("Shows the distance to a target in whole metres on a text mesh.");
    c.field("target", &Distance::target).means("what the distance is measured to; empty: nothing is shown");
    c.field("distanceTextMesh", &Distance::distanceTextMesh).means("the text that shows it");
    c.field("currentDistance", &Distance::currentDistance).means("the text last shown, whole metres");
    c.field("myTransform", &Distance::myTransform).means("its own object, taken at start (a value set here is replaced)");
}

void Distance::start() { myTransform = ObjectRef(object()); }

void Distance::update() {
    SceneObject* t = target.get();
    if (!t) return;
    // Rounds to the nearest whole number, halves upwards for a distance: 7.4 gives 7 and 7.5 gives
    // 8.
    long metres = std::lround(math::distance(object().position(), t->position()));
    currentDistance = std::to_string(metres);
    if (TextMesh* text = distanceTextMesh.get()) text->text = currentDistance;
}
