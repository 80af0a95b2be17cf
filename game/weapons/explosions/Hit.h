#pragma once
// A marker with no behaviour of its own: levels tag objects with it.
#include "engine/core/Component.h"

class Hit : public rm::Component {
    RM_COMPONENT_CLASS(Hit)
};
