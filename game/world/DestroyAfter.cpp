#include "game/world/DestroyAfter.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(DestroyAfter, "DestroyAfter") { c.field("destroyAfter", &DestroyAfter::destroyAfter); }

void DestroyAfter::start() { world().destroy(object(), destroyAfter); }
