/*
 * Mirrors the audio system's voices as OpenAL sources, keyed by voice number. A start uploads the
 * clip's samples once, creates a source and places it; a stop deletes that source. Each frame
 * moves the listener to the camera, refreshes the voices from their owners and, on the loopback
 * device, renders the samples for that frame. Calls that touch sources, buffers or the listener
 * first go through makeCurrent, because OpenAL works on whichever context is current.
 */
#include "engine/audio/OpenALOutput.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

namespace rm {

struct OpenALOutput::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

namespace {

// Ours is left-handed with z forward; OpenAL's is right-handed with -z forward.
void toAl(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

}  // namespace

OpenALOutput::OpenALOutput() : impl_(std::make_unique<Impl>()) {}

// The order matters: a buffer cannot be deleted while a source uses it, and a device is closed
// only after its context is gone. Handles may be null here, since a failed openDevice or openMix
// also ends in this destructor.
OpenALOutput::~OpenALOutput() {
    if (file_.isOpen()) file_.finish();
    if (makeCurrent()) {
        for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b);
    }
    alcMakeContextCurrent(nullptr);
    if (impl_->context) alcDestroyContext(impl_->context);
    if (impl_->device) alcCloseDevice(impl_->device);
}

std::unique_ptr<OpenALOutput> OpenALOutput::openDevice(Log& log) {
    std::unique_ptr<OpenALOutput> out(new OpenALOutput());
    out->impl_->device = alcOpenDevice(nullptr);
    if (out->impl_->device) out->impl_->context = alcCreateContext(out->impl_->device, nullptr);
    // Covers both a missing device and a device that gave no context.
    if (!out->impl_->context) {
        log.info("Sound: no sound device; the game plays on in silence");
        return nullptr;
    }
    out->makeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return out;
}

std::unique_ptr<OpenALOutput> OpenALOutput::openMix(const std::string& wavPath, std::string& why) {
    std::unique_ptr<OpenALOutput> out(new OpenALOutput());
    out->loopback_ = true;
    out->impl_->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!out->impl_->device) {
        why = "OpenAL has no loopback device";
        return nullptr;
    }
    // Rendered as float and rounded here: OpenAL dithers its own 16-bit output, which would put noise
    // into silence.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, kMixRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    if (!alcIsRenderFormatSupportedSOFT(out->impl_->device, kMixRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) ||
        !(out->impl_->context = alcCreateContext(out->impl_->device, attrs))) {
        why = "OpenAL cannot render 48 kHz 16-bit stereo";
        return nullptr;
    }
    out->makeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // An empty path means no file; the mix is then only collected in memory.
    if (!wavPath.empty() && !out->file_.open(wavPath, kMixRate, 2)) {
        why = "cannot create \"" + wavPath + "\"";
        return nullptr;
    }
    return out;
}

bool OpenALOutput::makeCurrent() const {
    if (!impl_->context) return false;
    if (alcGetCurrentContext() != impl_->context) alcMakeContextCurrent(impl_->context);
    return true;
}

// Returns the clip's OpenAL buffer, or 0 for a clip that cannot be heard. The cache is keyed by
// the clip's address, so each clip is uploaded at most once.
unsigned OpenALOutput::bufferFor(const AudioClip& clip) {
    auto it = buffers_.find(&clip);
    if (it != buffers_.end()) return it->second;
    ALuint b = 0;
    const PcmSound* pcm = clip.sound.get();
    if (pcm && (pcm->channels == 1 || pcm->channels == 2)) {
        alGenBuffers(1, &b);
        alBufferData(b, pcm->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm->samples.data(),
                     static_cast<ALsizei>(pcm->samples.size() * sizeof(std::int16_t)), pcm->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            b = 0;
        }
    }
    buffers_.emplace(&clip, b);  // a clip without playable samples stays silent, and is not asked again
    return b;
}

// Brings a voice in line with its source. A one-shot only has its position updated: its gain and
// pitch were fixed at the start, and the pitch of 1 used here just keeps it from being held.
void OpenALOutput::place(Voice& v, const AudioSource& s) {
    ALfloat p[3];
    toAl(s.object().position(), p);
    if (v.placed) alSourcefv(v.source, AL_POSITION, p);
    if (!v.oneShot) alSourcef(v.source, AL_GAIN, std::clamp(s.volume, 0.0f, 1.0f));
    float pitch = v.oneShot ? 1.0f : s.pitch;
    // Written as a negation so that a NaN pitch holds the voice too.
    bool hold = !(pitch > 0);
    if (!hold) alSourcef(v.source, AL_PITCH, std::clamp(pitch, 0.01f, 16.0f));
    // Acts only on a change, because alSourcePlay on a source that is already playing would
    // restart it from the beginning.
    if (hold != v.held) {
        if (hold) alSourcePause(v.source);
        else alSourcePlay(v.source);
        v.held = hold;
    }
}

void OpenALOutput::voiceStarted(const SoundStart& start, const AudioClip& clip, const AudioSource& source) {
    if (!makeCurrent()) return;
    ALuint buffer = bufferFor(clip);
    if (!buffer) return;
    Voice v;
    v.owner = &source;
    v.oneShot = start.oneShot;
    // OpenAL positions only mono buffers. The sound is not null here, since bufferFor gave a
    // buffer.
    v.placed = clip.sound->channels == 1;
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) return;  // out of voices: this one is not heard
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.source, AL_LOOPING, start.loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, 1.0f);
    if (!v.placed) alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    // The master volume is left out because the listener's gain applies it. A volume of 0.5 with a
    // scale of 0.6 gives 0.3.
    alSourcef(v.source, AL_GAIN, std::clamp(start.volume * start.scale, 0.0f, 1.0f));
    if (start.oneShot) alSourcef(v.source, AL_PITCH, std::clamp(start.pitch > 0 ? start.pitch : 1.0f, 0.01f, 16.0f));
    place(v, source);
    // If place found a pitch of 0 or less, the voice is marked held and stays unstarted; place
    // plays it once the pitch rises above 0.
    if (!v.held) alSourcePlay(v.source);
    voices_[start.voice] = v;
}

void OpenALOutput::voiceStopped(std::uint64_t voice) {
    auto it = voices_.find(voice);
    // Voices that got no buffer or no source were never entered, yet the audio system still
    // reports their end.
    if (it == voices_.end()) return;
    if (makeCurrent()) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
    }
    voices_.erase(it);
}

void OpenALOutput::masterVolumeChanged(float volume) {
    if (makeCurrent()) alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenALOutput::frameEnded(World& world, float seconds) {
    if (!makeCurrent()) return;
    // The listener: the main camera, looked up again only when the one we had is gone.
    if (!listener_) listener_ = world.findWithTag("MainCamera");
    // Without a camera the listener stays where it was last put.
    if (SceneObject* cam = listener_.get()) {
        ALfloat p[3], o[6];
        toAl(cam->position(), p);
        // OpenAL takes the orientation as six floats, the forward vector followed by the up
        // vector.
        toAl(cam->forward(), o);
        toAl(cam->up(), o + 3);
        alListenerfv(AL_POSITION, p);
        alListenerfv(AL_ORIENTATION, o);
    }
    for (auto& [id, v] : voices_)
        if (const AudioSource* s = v.owner.get()) place(v, *s);
    if (loopback_) renderSamples(seconds);
}

void OpenALOutput::renderSamples(float seconds) {
    if (!(seconds > 0)) return;
    // The fraction is carried over so that the mix keeps pace with game time. At 0.0167 s a frame
    // needs 801.6 sample frames: 801 are rendered and 0.6 is kept, then the next frame reaches
    // 802.2 and renders 802.
    pendingFrames_ += static_cast<double>(seconds) * kMixRate;
    auto frames = static_cast<std::size_t>(pendingFrames_);
    pendingFrames_ -= static_cast<double>(frames);
    if (frames == 0) return;
    rendered_.resize(frames * 2);
    alcRenderSamplesSOFT(impl_->device, rendered_.data(), static_cast<ALCsizei>(frames));
    scratch_.resize(frames * 2);
    for (std::size_t i = 0; i < rendered_.size(); ++i)
        scratch_[i] = static_cast<std::int16_t>(std::lround(std::clamp(rendered_[i], -1.0f, 1.0f) * 32767.0f));
    if (keepInMemory_) mix_.insert(mix_.end(), scratch_.begin(), scratch_.end());
    // The count is in stereo frames, half the number of values in the buffer.
    if (file_.isOpen()) file_.write(scratch_.data(), frames);
}

std::vector<std::int16_t> OpenALOutput::takeMix() {
    std::vector<std::int16_t> out;
    // Swapping hands the samples over without a copy and leaves the mix empty for what follows.
    out.swap(mix_);
    return out;
}

bool OpenALOutput::finishFile() { return file_.finish(); }

}  // namespace rm
