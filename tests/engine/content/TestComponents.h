#pragma once
// Small component classes and an asset kind for the content tests: one of every field type the
// loader reads, a class with its own value checks, and a class that reads a reference when it wakes.
#include "engine/content/AssetStore.h"
#include "engine/core/World.h"

#include <string>
#include <vector>

namespace rmtest {

enum class Mode { none, semi, automatic, burst };

struct TestClip : rm::Asset {
    static constexpr const char* kAssetKind = "TestClip";
    const char* assetKind() const override { return kAssetKind; }
    float length = 0;
};

class TestSphere : public rm::Component {
    RM_COMPONENT_CLASS(TestSphere)
    float radius = 0.5f;
    float mass = 1.0f;
};

class TestProp : public rm::Component {
    RM_COMPONENT_CLASS(TestProp)
    bool on = false;
    int count = 3;
    float speed = 1.5f;
    std::string label;
    rm::Vec2 size{1.0f, 2.0f};
    rm::Vec3 offset{0.0f};
    rm::Quat turn{1, 0, 0, 0};
    rm::Color tint;
    rm::Rect area;
    Mode mode = Mode::semi;
    rm::LayerMask mask;
    rm::ObjectRef target;
    std::vector<rm::ObjectRef> targets;
    std::vector<int> numbers;
    rm::Ref<TestSphere> body;
    const TestClip* clip = nullptr;
    int hits = 0;        // state
    float timer = 0.0f;  // state
};

// Wakes by reading its target's label: only possible if references are wired before awake runs.
class TestWatcher : public rm::Component {
    RM_COMPONENT_CLASS(TestWatcher)
    rm::Ref<TestProp> watched;
    std::string seenAtAwake;  // state
    void awake() override;
};

}  // namespace rmtest

RM_ENUM(rmtest::Mode, "none", "semi", "auto", "burst")
