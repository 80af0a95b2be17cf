// A door, its sound, a camera and a light set up by a scene file and its manifest, as levels do.
#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// Open and Close are mirror images, a quarter turn in one second each, so either can follow the
// other without a jump.
const char* kManifest = R"({"assets": {
  "Open": {"type": "AnimationClip", "length": 1, "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 90, 0]}]},
  "Close": {"type": "AnimationClip", "length": 1, "keys": [{"time": 0, "rotation": [0, 90, 0]}, {"time": 1, "rotation": [0, 0, 0]}]},
  "hum": {"type": "AudioClip", "length": 2}
}})";

// Refers to the clips by their manifest names. The door does not play by itself, so it stays still
// until the test asks.
const char* kScene = R"({"objects": [
  {"name": "Door", "components": [
     {"type": "Animation", "clips": ["Open", "Close"], "playAutomatically": false, "wrapMode": "Once"},
     {"type": "AudioSource", "clip": "hum", "loop": true, "volume": 0.5},
     {"type": "MeshRenderer", "color": [1, 1, 1, 0.5], "mesh": "door"}]},
  {"name": "Eye", "tag": "MainCamera", "components": [
     {"type": "Camera", "fieldOfView": 70, "rect": [0, 0, 0.5, 1]},
     {"type": "Light", "lightType": "Spot", "intensity": 2}]}
]})";

TEST(SceneServices, AScenesDoorOpensByItsClipsWhileItsSoundPlays) {
    World world;
    // The manifest goes into the same world first, because the scene names assets that must be
    // known when it loads.
    ASSERT_TRUE(loadSceneText(world, kManifest, "door-assets.json").ok);
    auto r = loadSceneText(world, kScene, "door.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    SceneObject* door = world.find("Door");
    ASSERT_NE(door, nullptr);
    auto* anim = door->getComponent<Animation>();
    EXPECT_EQ(anim->clipCount(), 2);
    EXPECT_FALSE(anim->isPlaying());
    auto* hum = door->getComponent<AudioSource>();
    EXPECT_TRUE(hum->isPlaying());  // play on awake
    // The start is on record as soon as the scene has loaded, before the world has run.
    EXPECT_EQ(world.system<AudioSystem>().starts().at(0).clip, "hum");
    // Asking for the base type Renderer finds the MeshRenderer.
    EXPECT_FLOAT_EQ(door->getComponent<Renderer>()->material.color.a, 0.5f);

    // A fade of no length gives the clip its full weight at once, so no blending disturbs the
    // angles.
    anim->crossFade("Open", 0.0f);
    // Exactly the clip's length. With the wrap mode Once it stops there, and the last key's 90
    // degrees stay.
    world.runSeconds(1.0);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(door->localEulerAngles().y, 90.0f, 1e-3f);
    anim->crossFade("Close", 0.0f);
    world.runSeconds(0.5);
    // The door is still turning, at 90 degrees a second, so the tolerance is wider than at rest:
    // half a degree is less than 6 ms of movement.
    EXPECT_NEAR(door->localEulerAngles().y, 45.0f, 0.5f);

    Camera* cam = Camera::main(world);
    ASSERT_NE(cam, nullptr);
    // The rect takes half the width and the full height, so 640 by 720 means a whole screen of
    // 1280 by 720.
    EXPECT_EQ(cam->pixelRect(), (Rect{0, 0, 640, 720}));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 70);
    EXPECT_EQ(cam->object().getComponent<Light>()->lightType, LightType::Spot);
}

// Uses one bad manifest and one bad scene. Each load must fail as a whole, with a message for
// every fault planted in it.
TEST(SceneServices, BadClipsAndValuesAreReportedWithTheirPlace) {
    World world;
    const char* manifest = R"({"assets": {
      "Jam": {"type": "AnimationClip", "length": 1, "keys": [{"time": 2, "position": [0, 0, 0]}]},
      "buzz": {"type": "AudioClip", "lenght": 1}
    }})";
    auto m = loadSceneText(world, manifest, "bad-assets.json");
    EXPECT_FALSE(m.ok);
    std::string text = m.diagnostics.text();
    // Jam stands on the second line of the text. Its key at 2 s lies beyond the clip's length of 1
    // s.
    EXPECT_NE(text.find("bad-assets.json:2:"), std::string::npos) << text;
    EXPECT_NE(text.find("outside the clip"), std::string::npos) << text;
    EXPECT_NE(text.find("did you mean \"length\""), std::string::npos) << text;

    const char* scene = R"({"objects": [{"name": "Cam", "components": [
      {"type": "Camera", "fieldOfView": 0}, {"type": "AudioSource", "volume": 3}]}]})";
    auto s = loadSceneText(world, scene, "bad.json");
    EXPECT_FALSE(s.ok);
    text = s.diagnostics.text();
    EXPECT_NE(text.find("between 0 and 180"), std::string::npos) << text;
    EXPECT_NE(text.find("volume from 0 to 1"), std::string::npos) << text;
    // The scene that failed leaves no object in the world.
    EXPECT_EQ(world.find("Cam"), nullptr);
}

}  // namespace
