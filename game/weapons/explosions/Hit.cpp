/*
 * Registers Hit under its name, with no fields or methods exposed.
 */
#include "game/weapons/explosions/Hit.h"

RM_DESCRIBE(Hit, "Hit") {
    c.about("A marker with no behaviour of its own: levels tag objects with it.");
}
