/*
 * Checks what an AudioSource says about itself while the world runs in frames of a tenth of a
 * second, and what the AudioSystem records about each sound that starts. Nothing is listened to:
 * the clips are made from a name and a length alone. A start is on record as soon as it is asked
 * for, with the volume, scale and pitch of that moment. How long a sound lasts depends on the
 * world stepping. One test runs the clip loader on JSON without a world.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/SceneDump.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

class AudioTest : public ::testing::Test {
protected:
    AudioTest() : world(WorldOptions{.seed = 1, .frameTime = 0.1f}) {}
    // Makes a new object with its own source at each call, so a test has to keep the reference.
    AudioSource& source(const char* name = "Gun") {
        auto* s = world.createObject(name).addComponent<AudioSource>();
        return *s;
    }
    AudioSystem& audio() { return world.system<AudioSystem>(); }
    World world;
    AudioClip draw{"draw", 1.0f};
    // A length that is no whole number of frames: the click ends inside its third frame.
    AudioClip click{"click", 0.25f};
};

TEST_F(AudioTest, OneShotPlaysOverTheSourceClipWithoutReplacingIt) {
    auto& s = source();
    s.clip = &draw;
    s.play();
    s.playOneShot(&click, 0.5f);
    EXPECT_EQ(s.clip, &draw);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    world.run(3);  // 0.3 s: the click (0.25 s) is over, the draw sound goes on
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.3f, 1e-5f);
    // The records stand in the order of the calls, draw first and the click second.
    ASSERT_EQ(audio().starts().size(), 2u);
    const SoundStart& shot = audio().starts()[1];
    EXPECT_EQ(shot.clip, "click");
    EXPECT_TRUE(shot.oneShot);
    EXPECT_FLOAT_EQ(shot.scale, 0.5f);
    EXPECT_EQ(shot.object, "Gun");
}

TEST_F(AudioTest, AClipPlayedOnceEndsAfterItsLengthOverPitch) {
    struct Case {
        float pitch;
        bool loop;
        int frames;
        bool playing;
        float time;
    } cases[] = {
        {1, false, 9, true, 0.9f},  {1, false, 10, false, 0},
        {2, false, 5, false, 0},    {2, false, 4, true, 0.8f},
        {1, true, 13, true, 0.3f},  {0, false, 20, true, 0},
    };
    for (const auto& c : cases) {
        auto& s = source();
        s.clip = &draw;
        s.pitch = c.pitch;
        s.loop = c.loop;
        s.play();
        // The time moves by 0.1 s times the pitch in each frame. At pitch 2 the 1 s clip is over
        // after five frames; at pitch 0 it never moves and never ends. A looping clip's time
        // wraps: thirteen frames read 0.3, not 1.3.
        world.run(static_cast<std::uint64_t>(c.frames));
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop << " frames " << c.frames);
        EXPECT_EQ(s.isPlaying(), c.playing);
        EXPECT_NEAR(s.time(), c.time, 1e-4f);
        world.destroyNow(s.object());
    }
}

TEST_F(AudioTest, ClipAtPointIsATemporaryObjectThatLivesTheClipLength) {
    AudioSource* s = AudioSource::playClipAtPoint(world, &click, Vec3(1, 2, 3), 0.7f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->object().name(), "One shot audio");
    EXPECT_TRUE(s->isPlaying());
    const SoundStart& start = audio().starts().at(0);
    EXPECT_EQ(start.position, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(start.volume, 0.7f);
    // The temporary object plays the click as its source's own clip, so the record does not call
    // it a one-shot.
    EXPECT_FALSE(start.oneShot);
    world.run(3);  // the sound ends within the frame that reaches 0.25 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NE(world.find("One shot audio"), nullptr);
    world.step();  // and the object goes at the end of the first frame that starts after it
    EXPECT_EQ(world.find("One shot audio"), nullptr);
    // Without a clip there is nothing to play, and the caller gets null.
    EXPECT_EQ(AudioSource::playClipAtPoint(world, nullptr, Vec3(0), 1), nullptr);
}

TEST_F(AudioTest, RecordsCarryScaleMasterVolumeAndPitchAndAreTraced) {
    std::vector<std::string> kinds;
    world.setTraceSink([&](const std::string& kind, const std::vector<TraceField>&) { kinds.push_back(kind); });
    auto& s = source("Player");
    s.volume = 0.1f;
    s.pitch = 1.05f;
    audio().setMasterVolume(2.0f);  // clamped
    EXPECT_FLOAT_EQ(audio().masterVolume(), 1.0f);
    // The scale undoes the source's volume: 0.1 times 10 is 1, so only the master volume decides
    // what is heard.
    s.playOneShot(&click, 1.0f / s.volume);
    audio().setMasterVolume(0.5f);
    s.playOneShot(&click, 1.0f / s.volume);
    ASSERT_EQ(audio().startsOf("click").size(), 2u);
    // Each record keeps the master volume of its own start. The first still reads 1 after the
    // master went down to 0.5.
    EXPECT_FLOAT_EQ(audio().starts()[0].heardVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio().starts()[1].heardVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio().starts()[1].pitch, 1.05f);
    // The sink receives every kind of trace entry, so only the sounds are counted, one for each
    // start.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "sound"), 2);
}

TEST_F(AudioTest, SwitchedOffSourcesFallSilentAndPlayOnAwakeStartsOnActivation) {
    LogCapture logs;
    auto& s = source("Car");
    s.clip = &draw;
    s.loop = true;
    s.object().setActive(false);
    // An inactive source refuses to play. It logs the refusal and records no start.
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(logs.contains("cannot play 'draw'"));
    s.object().setActive(true);  // play on awake: the engine sound starts with the object
    EXPECT_TRUE(s.isPlaying());
    s.playOneShot(&click);
    // Switching off the component silences the looping clip and the one-shot alike.
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    // One start from the activation and one from the one-shot. The refused play has left none.
    EXPECT_EQ(audio().starts().size(), 2u);
}

TEST_F(AudioTest, ChangingTheClipWithoutPlayingStopsTheOldSoundAndTimeScaleZeroHoldsIt) {
    auto& s = source();
    s.clip = &draw;
    s.play();
    world.setTimeScale(0);
    // The frames still run at time scale zero, but the sound neither moves on nor ends.
    world.run(5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0);
    world.setTimeScale(1);
    // Setting the clip is a plain assignment. The source acts on it in the next step, where the
    // old sound stops and the new clip does not start by itself.
    s.clip = &click;
    world.step();
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioClipManifest, ReadsLengthAndFileAndNamesEveryFault) {
    struct Case {
        const char* json;
        std::vector<std::string> faultyKeys;
        std::string fragment;
    } cases[] = {
        {R"({"type": "AudioClip", "length": 0.4, "file": "sounds/shot.wav"})", {}, ""},
        {R"({"type": "AudioClip"})", {"length"}, "needs its length"},
        {R"({"type": "AudioClip", "length": -1})", {"length"}, "0 or more"},
        {R"({"type": "AudioClip", "length": "long", "file": 3})", {"length", "file"}, "as a string"},
        {R"({"type": "AudioClip", "lenght": 1, "length": 1})", {"lenght"}, "did you mean \"length\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Json::Value entry;
        ASSERT_TRUE(Json::Reader().parse(c.json, entry));
        const AssetLoader* loader = AssetKinds::find("AudioClip");
        // The lookup gives a pointer, so it is checked before the call through it below.
        ASSERT_NE(loader, nullptr);
        std::vector<AssetProblem> problems;
        auto asset = (*loader)("shot", entry, problems);
        std::vector<std::string> keys;
        std::string all;
        // All messages are joined, so the expected words may come from any of the problems.
        for (auto& p : problems) keys.push_back(p.field), all += p.message + ";";
        EXPECT_EQ(keys, c.faultyKeys);
        EXPECT_NE(all.find(c.fragment), std::string::npos) << all;
        if (c.faultyKeys.empty()) {
            auto* clip = dynamic_cast<AudioClip*>(asset.get());
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->name, "shot");
            EXPECT_FLOAT_EQ(clip->length, 0.4f);
            EXPECT_EQ(clip->file, "sounds/shot.wav");
        } else {
            // A misspelt extra field is enough to refuse the clip, even when a valid length stands
            // beside it.
            EXPECT_EQ(asset, nullptr);
        }
    }
}

}  // namespace

TEST_F(AudioTest, TheRecordKeepsTheCountOfEveryStartButOnlyTheLatestStarts) {
    auto& s = source();
    // Six more than the record can hold, so that exactly six must drop out.
    const std::size_t total = AudioSystem::kKeptStarts + 6;
    for (std::size_t i = 0; i < total; ++i) s.playOneShot(&click, 1.0f);
    EXPECT_EQ(audio().startCount(), total);
    ASSERT_EQ(audio().starts().size(), AudioSystem::kKeptStarts);
    // Voices are numbered from 1, so with voices 1 to 6 gone the oldest one kept is 7.
    EXPECT_EQ(audio().starts().front().voice, 7u);  // the six oldest are gone
    EXPECT_EQ(audio().starts().back().voice, total);
    Json::Value dump;
    ASSERT_TRUE(Json::Reader().parse(dumpWorld(world), dump));
    // The dump gives the full count, not the number of starts still kept.
    EXPECT_EQ(dump["state"]["audio"]["soundsStarted"].asUInt64(), total);
}
