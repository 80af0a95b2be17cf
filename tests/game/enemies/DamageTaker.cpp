/*
 * Logs each PlayerDamage amount with its world time, index for index, for enemy tests.
 */
#include "DamageTaker.h"

#include "engine/core/World.h"

RM_DESCRIBE(DamageTaker, "TestDamageTaker") { c.method<&DamageTaker::PlayerDamage>("PlayerDamage"); }

void DamageTaker::PlayerDamage(float damage) {
    hits.push_back(damage);
    times.push_back(world().time().time);
}
