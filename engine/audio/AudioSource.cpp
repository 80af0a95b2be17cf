/*
 * Keeps the game's own clock for the sounds of one object. Starting a sound asks the audio system
 * for a voice number, and that number is handed back when the sound ends, so an attached output
 * can follow along. The system calls advance with each frame's time, which moves the source's clip
 * and its one-shots and retires those that reached their length. The clip being played is
 * remembered apart from the public clip field, so a swapped field can be noticed.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace rm {

RM_DESCRIBE(AudioSource, "AudioSource") {
    c.about("Plays sound clips from its object: its own clip (looped or once) and one-shots over it.");
    c.field("clip", &AudioSource::clip).means("the source's own sound");
    c.field("volume", &AudioSource::volume).means("from 0 to 1");
    c.field("pitch", &AudioSource::pitch).means("playback rate; 0 or less holds the sound");
    c.field("loop", &AudioSource::loop).means("the clip starts again at its end");
    c.field("playOnAwake", &AudioSource::playOnAwake).means("plays the clip whenever the source becomes active");
    // A copy of a playing source starts silent; its own play-on-awake decides.
    c.property<bool>("isPlaying", [](const AudioSource& s) { return s.isPlaying(); }, [](AudioSource&, bool) {}, false).means("the clip is playing");
    c.property<float>("time", [](const AudioSource& s) { return s.time(); }, [](AudioSource&, float) {}, false).means("seconds into the clip");
    c.validate([](const AudioSource& s, std::vector<FieldProblem>& out) {
        if (!(s.volume >= 0 && s.volume <= 1)) out.push_back({"volume", "expected a volume from 0 to 1"});
        if (!std::isfinite(s.pitch)) out.push_back({"pitch", "expected a finite pitch"});
    });
}

void AudioSource::awake() { world().system<AudioSystem>().add(*this); }

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

// A source that goes quiet when it is switched off, as a real mixer channel does.
void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    stop();
    world().system<AudioSystem>().remove(*this);
}

// A null clip is refused silently, while a source that is switched off logs a warning. After a
// true result the callers may dereference the clip.
bool AudioSource::canPlay(const AudioClip* what) const {
    if (!what) return false;  // an unset sound field plays nothing
    if (isActiveAndEnabled()) return true;
    log().warning("AudioSource on '" + object().path() + "' cannot play '" + what->name +
                  "': the source is disabled or its object is inactive");
    return false;
}

void AudioSource::play() {
    if (!canPlay(clip)) return;
    auto& audio = world().system<AudioSystem>();
    // The old voice must be ended before voice_ is overwritten, or its number would be lost and
    // nothing could stop it later.
    if (playing_) audio.voiceStopped(voice_);
    playing_ = clip;
    time_ = 0;
    voice_ = audio.voiceStarted(*this, *clip, 1.0f, false);
}

void AudioSource::stop() {
    // Looks the system up without requiring it, so the source's own state is cleared even when
    // there is no audio system. A repeated call finds no voices left and reports nothing.
    auto* audio = world().findSystem<AudioSystem>();
    if (playing_ && audio) audio->voiceStopped(voice_);
    for (auto& v : oneShots_)
        if (audio) audio->voiceStopped(v.id);
    playing_ = nullptr;
    time_ = 0;
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::setTime(float seconds) {
    if (!playing_ || !std::isfinite(seconds)) return;
    // A time past the end is held at the clip's length, so the next advance ends the clip or wraps
    // it.
    time_ = std::clamp(seconds, 0.0f, playing_->length);
}

void AudioSource::playOneShot(const AudioClip* oneShotClip, float volumeScale) {
    if (!canPlay(oneShotClip)) return;
    std::uint64_t id = world().system<AudioSystem>().voiceStarted(*this, *oneShotClip, volumeScale, true);
    oneShots_.push_back({oneShotClip, 0.0f, id});
}

AudioSource* AudioSource::playClipAtPoint(World& world, const AudioClip* clip, Vec3 position, float volume) {
    if (!clip) return nullptr;
    SceneObject& o = world.createObject("One shot audio");
    o.setPosition(position);
    auto* source = o.addComponent<AudioSource>();
    source->clip = clip;
    source->volume = volume;
    source->play();
    // The delay is the clip's length alone, which fits the new source's default pitch of 1.
    world.destroy(o, clip->length);
    return source;
}

void AudioSource::advance(float seconds) {
    if (!playing_ && oneShots_.empty()) return;
    // A negative pitch counts as 0, so time never runs backwards. At pitch 2 a frame of 0.016 s
    // moves every voice on by 0.032 s.
    float played = seconds * std::max(pitch, 0.0f);
    auto& audio = world().system<AudioSystem>();
    if (playing_ && clip != playing_) {
        // Another clip was put on the source without playing it: the old one stops.
        audio.voiceStopped(voice_);
        playing_ = nullptr;
        time_ = 0;
    }
    if (playing_) {
        time_ += played;
        if (time_ >= playing_->length) {
            if (loop && playing_->length > 0) {
                // Keeps the overshoot so that loops do not drift: in a 0.4 s clip, 0.422 becomes
                // 0.022. A looping clip of length 0 never gets here, as fmod by 0 gives NaN; it
                // goes on counting as playing.
                time_ = std::fmod(time_, playing_->length);
            } else if (!loop) {
                audio.voiceStopped(voice_);
                playing_ = nullptr;
                time_ = 0;
            }
        }
    }
    for (auto& v : oneShots_) v.time += played;
    // The voice is reported as stopped from inside the predicate, while its number still exists.
    std::erase_if(oneShots_, [&](const Voice& v) {
        if (v.time < v.clip->length) return false;
        audio.voiceStopped(v.id);
        return true;
    });
}

}  // namespace rm
