#pragma once
// An impact sound: each collision that begins plays one clip drawn from the list through the
// object's own audio source at volume 0.7. An empty list plays nothing.
#include "engine/core/Component.h"

#include <vector>

namespace rm {
class AudioClip;
}

class DropSound : public rm::Component {
    RM_COMPONENT_CLASS(DropSound)
public:
    std::vector<const rm::AudioClip*> sound;

    void onCollisionEnter(const rm::Collision&) override;
    void plauDropSound();
};
