/*
 * Stands between the sources and the optional output. A source reports a start here, gets a unique
 * voice number back, and later returns that number to stop the voice. Each start is written into a
 * fixed ring of records, traced if tracing is on, and passed to the output if there is one. At the
 * end of a frame the sources advance first and the output follows.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/SceneDump.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rm {

RM_DUMP_SECTION("audio", [](World& world) {
    const AudioSystem* a = world.findSystem<AudioSystem>();
    if (!a) return Json::Value();
    Json::Value out(Json::objectValue);
    out["masterVolume"] = a->masterVolume();
    out["soundsStarted"] = static_cast<Json::UInt64>(a->startCount());
    return out;
});

AudioSystem::AudioSystem(World& w) : System(w) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::setMasterVolume(float volume) {
    // The clamp below would let NaN through, and it would then spoil every volume computed from
    // it.
    if (!std::isfinite(volume)) {
        log().warning("Master volume: ignored a value that is not a number");
        return;
    }
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (output_) output_->masterVolumeChanged(masterVolume_);
}

std::vector<SoundStart> AudioSystem::startsOf(std::string_view clip) const {
    std::vector<SoundStart> out;
    for (const auto& s : starts_)
        if (s.clip == clip) out.push_back(s);
    return out;
}

void AudioSystem::add(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) { std::erase(sources_, &source); }

const SoundStart& SoundStartLog::at(std::size_t i) const {
    // Checked against the starts held, not the slots made; the index operator has no such check.
    if (i >= count_) throw std::out_of_range("SoundStartLog::at");
    return (*this)[i];
}

SoundStart& SoundStartLog::next() {
    if (slots_.empty()) {
        // All at once with the first sound, and room in each for an object's path of a usual
        // depth, so a world that plays sounds frame after frame needs no heap for them later.
        slots_.resize(capacity_);
        for (auto& slot : slots_) slot.object.reserve(64);
    }
    // Until the ring is full, head_ stays put and the new slot is the one after the latest. With
    // 1024 slots full and head_ at 0, the next start overwrites slot 0 and head_ becomes 1, so
    // index 0 then reads slot 1, the oldest one left.
    if (count_ < capacity_) return slots_[(head_ + count_++) % capacity_];
    SoundStart& oldest = slots_[head_];
    head_ = (head_ + 1) % capacity_;
    return oldest;
}

std::uint64_t AudioSystem::voiceStarted(const AudioSource& source, const AudioClip& clip, float scale, bool oneShot) {
    const Time& t = world_.time();
    // The slot may still hold an older start, so every field has to be assigned below; a field
    // added to SoundStart needs a line here too.
    SoundStart& s = starts_.next();
    s.frame = t.frameCount;
    s.time = t.time;
    // Numbering begins at 1, which leaves 0 free to mean no voice, and startCount is derived from
    // this counter.
    s.voice = nextVoice_++;
    s.clip.assign(clip.name);
    s.object.clear();
    source.object().appendPath(s.object);
    s.objectId = source.object().id();
    s.volume = source.volume;
    s.scale = scale;
    s.pitch = source.pitch;
    s.masterVolume = masterVolume_;
    s.position = source.object().position();
    s.oneShot = oneShot;
    s.loop = !oneShot && source.loop;
    if (world_.tracing()) {
        const Vec3& p = s.position;
        world_.trace("sound", {{"clip", jsonString(s.clip)},
                               {"object", jsonString(s.object)},
                               {"id", std::to_string(s.objectId)},
                               {"oneShot", s.oneShot ? "true" : "false"},
                               {"volume", jsonNumber(s.volume)},
                               {"scale", jsonNumber(s.scale)},
                               {"pitch", jsonNumber(s.pitch)},
                               {"position", "[" + jsonNumber(p.x) + "," + jsonNumber(p.y) + "," + jsonNumber(p.z) + "]"}});
    }
    // The record is a reference into the ring and will be overwritten by a later start, so an
    // output must copy what it wants to keep.
    if (output_) output_->voiceStarted(s, clip, source);
    return s.voice;
}

void AudioSystem::setOutput(std::unique_ptr<AudioOutput> output) {
    output_ = std::move(output);
    if (output_) output_->masterVolumeChanged(masterVolume_);
}

void AudioSystem::voiceStopped(std::uint64_t voice) {
    if (output_) output_->voiceStopped(voice);
}

void AudioSystem::endFrame() {
    float dt = world_.time().deltaTime;
    // Walk by index: advancing never adds or removes sources, but be safe against it anyway.
    for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->advance(dt);
    if (output_) output_->frameEnded(world_, dt);
}

}  // namespace rm
