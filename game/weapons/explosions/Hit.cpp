#include "game/weapons/explosions/Hit.h"

RM_DESCRIBE(Hit, "Hit") {}
