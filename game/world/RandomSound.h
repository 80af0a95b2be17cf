#pragma once
// A one-off sound effect object: plays one clip drawn from its list through its own audio source
// when it starts, and is gone ten seconds later. An empty list (or no source) plays nothing; the
// object still goes.
#include "engine/core/Component.h"

#include <vector>

namespace rm {
class AudioClip;
}

class RandomSound : public rm::Component {
    RM_COMPONENT_CLASS(RandomSound)
public:
    std::vector<const rm::AudioClip*> bulletSounds;

    void start() override;
    rm::Routine Start();
};
