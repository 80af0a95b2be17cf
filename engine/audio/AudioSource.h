#pragma once
// A sound source on a scene object: one clip of its own (play, stop, loop, time) and any number of
// one-shots over it. A one-shot never replaces the source's clip and does not count as the source
// playing: a weapon's draw sound keeps playing while reload clicks are laid over it, and isPlaying
// still tells about the draw sound alone.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace rm {

class AudioClip;

class AudioSource : public Component {
    RM_COMPONENT_CLASS(AudioSource)

public:
    const AudioClip* clip = nullptr;
    float volume = 1;        // 0..1
    float pitch = 1;         // playback rate; 0 or less holds the sound
    bool loop = false;
    bool playOnAwake = true; // play `clip` whenever the source becomes active and enabled

    // Plays `clip` from its start (again, if it was playing). Without a clip nothing plays; a source
    // that is disabled or on an inactive object cannot play and says so in the log.
    void play();
    // Ends the source's clip and every one-shot on it.
    void stop();
    bool isPlaying() const { return playing_ != nullptr; }
    float time() const { return time_; }  // seconds into the source's clip
    void setTime(float seconds);

    // Plays `oneShotClip` once over whatever the source plays, at volume x volumeScale.
    void playOneShot(const AudioClip* oneShotClip, float volumeScale = 1);
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

    // A clip played once at a world point: a temporary object "One shot audio" with a source that
    // plays the clip and is destroyed after the clip's length. Returns that source, or nullptr
    // without a clip.
    static AudioSource* playClipAtPoint(World& world, const AudioClip* clip, Vec3 position, float volume = 1);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The audio system's frame step: playback advances by `seconds` of game time times the pitch.
    void advance(float seconds);

private:
    struct Voice {
        const AudioClip* clip;
        float time;
        std::uint64_t id;
    };
    bool canPlay(const AudioClip* what) const;

    const AudioClip* playing_ = nullptr;  // the clip `play` started; null when stopped
    float time_ = 0;
    std::uint64_t voice_ = 0;
    std::vector<Voice> oneShots_;
};

}  // namespace rm
