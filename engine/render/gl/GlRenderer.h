#pragma once
// Draws a world into the current GL context, once per call, in this order:
//   1. every camera in rising depth (cameras the game drew by hand this frame too, the minimap),
//      each in its pixel rectangle: the lowest clears its rectangle to its background colour (the
//      sky) and every later one clears depth only, so the weapon camera draws over the world;
//      each draws the visible mesh renderers on the layers of its culling mask, lit by up to
//      eight enabled lights (directional, point and spot), then particles as billboards facing
//      it and text meshes;
//   2. the overlay, depth off and alpha blended, in the screen's pixels: screen textures, screen
//      texts, the retained UI's images, and last the GUI pass's draw list, each where it says.
// The frame's lists live in members that keep their capacity, so a steady frame allocates
// nothing; new meshes, pictures and texts are loaded the first time they are drawn.
#include "engine/core/Math.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/MeshLibrary.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/TextRenderer.h"
#include "engine/render/gl/TextureCache.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rm {
class World;
class SceneObject;
class Camera;
class MeshRenderer;
class Light;
class ParticleEmitter;
class TextMesh;
class ScreenTexture;
class ScreenText;
class Component;
struct GuiDrawItem;
}  // namespace rm

namespace rm::gl {

class GlRenderer {
public:
    explicit GlRenderer(const Api& gl);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // `width` x `height`: the drawable in pixels. The overlay is laid out on the world's screen
    // size (the device's) and stretched onto the drawable.
    void render(World& world, int width, int height);

    struct Stats {
        int cameras = 0, meshes = 0, lights = 0, particles = 0, overlayItems = 0;
    };
    const Stats& lastFrame() const { return stats_; }

private:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, lifetime = 1;
    };
    struct Emitter {
        std::vector<Particle> particles;
        int emitted = 0;
        std::uint64_t seed = 0;
        std::uint64_t seenFrame = 0;
        Color color{0.85f, 0.85f, 0.85f, 1};
        float size = 0.2f;
    };

    void collect(SceneObject& obj);
    void updateParticles(float dt, std::uint64_t frame);
    void drawCamera(const Camera& cam, bool first, int width, int height);
    void drawMesh(const GpuMesh& mesh, const glm::mat4& model, Color color, GLuint texture, bool unlit);
    void drawWorldText(const TextMesh& t, const glm::mat4& cameraRotation);
    void drawOverlay(World& world, int width, int height);
    void overlayRect(Rect guiRect, Color c, GLuint texture, Rect uv = {0, 0, 1, 1});
    // Text in a GUI rectangle, placed by its anchor; returns nothing drawn when empty.
    void overlayText(std::string_view text, Rect guiRect, int fontSize, bool bold, Color color, int anchor);
    void drawGuiItem(const GuiDrawItem& item);
    void drawModalItem(const GuiDrawItem& item);

    const Api& gl_;
    MeshLibrary meshes_;
    TextureCache textures_;
    TextRenderer texts_;
    LitProgram lit_;
    OverlayProgram overlay_;
    GLuint white_ = 0;
    Stats stats_;

    // This frame's lists (capacity kept between frames).
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<TextMesh*> textMeshes_;
    std::vector<ScreenTexture*> screenTextures_;
    std::vector<ScreenText*> screenTexts_;
    std::vector<Component*> uiImages_;
    std::vector<float> lightPos_, lightColor_, lightSpot_;
    std::unordered_map<const ParticleEmitter*, Emitter> particleState_;
    std::unordered_set<std::string> unknownMeshes_;  // named once on standard error
    std::uint64_t frame_ = 0;
    World* world_ = nullptr;
    float screenW_ = 1, screenH_ = 1;
};

}  // namespace rm::gl
