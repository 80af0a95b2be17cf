/*
 * Turns a world's scene tree into GL draw calls for one frame. render() empties the frame lists,
 * collect() sorts components into them by type, updateParticles() moves the particles once, and
 * the lights are packed into flat arrays. drawCamera() then runs per camera over those shared
 * lists, and drawOverlay() lays the flat items on top. The lists hold bare pointers into the
 * scene, so they count only during the render() call that filled them. The draw helpers choose no
 * program: drawMesh() relies on the lit one being in use, overlayRect() on the overlay one.
 */
#include "engine/render/gl/GlRenderer.h"

#include "engine/core/World.h"
#include "engine/content/AssetStore.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenText.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/TextMesh.h"
#include "engine/gui/Texture.h"
#include "engine/gui/UIImage.h"
#include "engine/gui/UIRawImage.h"
#include "engine/gui/UIRect.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/services/ModalScreens.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rm::gl {

namespace {

constexpr float kAmbient = 0.32f;
constexpr int kMaxParticlesPerEmitter = 256;
constexpr int kDefaultFontSize = 14;

// Scale stands rightmost in the product, so a vertex is scaled first, then turned, then moved.
// Cameras leave the scale out, or a scaled object would stretch the view taken from its inverse.
glm::mat4 poseMatrix(const SceneObject& o, bool withScale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
    return withScale ? glm::scale(m, o.lossyScale()) : m;
}

// A small deterministic spread for particles, apart from the game's own random source.
float hashUnit(std::uint64_t& s) {
    // One step of a linear congruential generator, wrapping at 64 bits. The result uses the top 24
    // bits, as the low bits of such a generator repeat after short cycles; it runs from 0 to 1,
    // both included.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>((s >> 40) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// The GL context must already be current, as programs are built and a texture is uploaded here.
// texts_ is handed textures_, so textures_ has to stay declared before it. The Api is held by
// reference and must outlive the renderer.
GlRenderer::GlRenderer(const Api& gl) : gl_(gl), meshes_(gl), textures_(gl), texts_(gl, textures_) {
    lit_ = buildLitProgram(gl);
    overlay_ = buildOverlayProgram(gl);
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = textures_.upload(white, 1, 1);
    cameras_.reserve(8);
    renderers_.reserve(512);
    lights_.reserve(16);
    emitters_.reserve(64);
    textMeshes_.reserve(16);
    screenTextures_.reserve(32);
    screenTexts_.reserve(16);
    uiImages_.reserve(64);
    lightPos_.resize(kMaxLights * 4);
    lightColor_.resize(kMaxLights * 4);
    lightSpot_.resize(kMaxLights * 4);
}

GlRenderer::~GlRenderer() {
    if (white_) gl_.DeleteTextures(1, &white_);
    gl_.DeleteProgram(lit_.id);
    gl_.DeleteProgram(overlay_.id);
}

// An object's components come before its children's, which gives the lists their scene order.
// Returning on an inactive or destroyed object skips its whole subtree.
void GlRenderer::collect(SceneObject& obj) {
    if (!obj.activeInHierarchy() || obj.destroyed()) return;
    for (const auto& up : obj.components()) {
        Component* c = up.get();
        // Tested before the enabled check below, as a switched-off camera may still qualify.
        if (auto* cam = dynamic_cast<Camera*>(c)) {
            // A camera the game drew by hand this frame counts even while switched off.
            if (cam->enabled() || (cam->renderRequests() > 0 && cam->lastRenderFrame() == world_->time().frameCount))
                cameras_.push_back(cam);
            continue;
        }
        if (!c->enabled()) continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) renderers_.push_back(r);
        else if (auto* l = dynamic_cast<Light*>(c)) lights_.push_back(l);
        else if (auto* p = dynamic_cast<ParticleEmitter*>(c)) emitters_.push_back(p);
        else if (auto* t = dynamic_cast<TextMesh*>(c)) textMeshes_.push_back(t);
        else if (auto* st = dynamic_cast<ScreenTexture*>(c)) screenTextures_.push_back(st);
        else if (auto* sx = dynamic_cast<ScreenText*>(c)) screenTexts_.push_back(sx);
        else if (dynamic_cast<UIImage*>(c) || dynamic_cast<UIRawImage*>(c)) uiImages_.push_back(c);
    }
    for (SceneObject* ch : obj.children()) collect(*ch);
}

// Births come from the change in an emitter's running count: 40 last frame and 43 now makes three
// new particles. Old ones move before new ones are added, so a newborn is drawn at age 0, right at
// its emitter.
void GlRenderer::updateParticles(float dt, std::uint64_t frame) {
    for (ParticleEmitter* e : emitters_) {
        // On first sight the count is copied as it stands, so an emitter that has already emitted
        // 500 does not release them in one burst. The colour is also taken just this once.
        auto [it, fresh] = particleState_.try_emplace(e);
        Emitter& st = it->second;
        if (fresh) {
            st.particles.reserve(kMaxParticlesPerEmitter);
            st.emitted = e->emitted();
            st.seed = e->object().id() * 2654435761u + 1;  // the same spread every run
            if (auto* r = e->object().getComponent<Renderer>()) st.color = r->material.color;
        }
        st.seenFrame = frame;
        for (auto& p : st.particles) {
            p.age += dt;
            p.position += p.velocity * dt;
            p.velocity.y += 0.4f * dt;  // smoke rises
        }
        st.particles.erase(std::remove_if(st.particles.begin(), st.particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                           st.particles.end());
        int born = e->emitted() - st.emitted;
        if (born < 0) {  // cleared
            st.particles.clear();
            born = 0;
        }
        // Set even if the loop below stops at the cap, so surplus births are dropped, not
        // postponed.
        st.emitted = e->emitted();
        Vec3 origin = e->object().position();
        for (int i = 0; i < born && static_cast<int>(st.particles.size()) < kMaxParticlesPerEmitter; ++i) {
            Particle p;
            p.position = origin;
            p.velocity = Vec3(hashUnit(st.seed) - 0.5f, hashUnit(st.seed) * 0.8f, hashUnit(st.seed) - 0.5f);
            // Kept above zero because drawCamera() divides age by lifetime.
            p.lifetime = e->lifetime > 0 ? e->lifetime : 1;
            st.particles.push_back(p);
        }
    }
    // Emitters that are gone take their particles with them.
    for (auto it = particleState_.begin(); it != particleState_.end();)
        it = it->second.seenFrame != frame ? particleState_.erase(it) : std::next(it);
}

void GlRenderer::render(World& world, int width, int height) {
    // Stored before the walk: collect() reads the frame count through it, and drawCamera() looks
    // up the asset store.
    world_ = &world;
    ++frame_;
    stats_ = {};
    cameras_.clear();
    renderers_.clear();
    lights_.clear();
    emitters_.clear();
    textMeshes_.clear();
    screenTextures_.clear();
    screenTexts_.clear();
    uiImages_.clear();
    for (SceneObject* root : world.roots()) collect(*root);
    // Few cameras: an insertion sort keeps scene order among equal depths and needs no buffer.
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j) std::swap(cameras_[j - 1], cameras_[j]);
    // Has to follow the walk that fills emitters_, and stays outside the camera loop so that
    // particles advance once per frame however many cameras show them.
    updateParticles(world.time().deltaTime, frame_);

    const Device* device = world.findSystem<Device>();
    screenW_ = static_cast<float>(device ? device->screenWidth() : width);
    screenH_ = static_cast<float>(device ? device->screenHeight() : height);

    // Lights, the same for every camera.
    int n = 0;
    for (Light* l : lights_) {
        if (n == kMaxLights) break;
        const SceneObject& o = l->object();
        Vec3 pos = o.position(), dir = o.forward();
        // The fourth slot tells the kinds apart: 0 directional, 1 point, 2 anything else. For a
        // directional light the first three slots carry its direction instead of a position.
        float kind = l->lightType == LightType::Directional ? 0.0f : l->lightType == LightType::Point ? 1.0f : 2.0f;
        Vec3 p = kind == 0 ? dir : pos;
        float* lp = &lightPos_[static_cast<std::size_t>(n) * 4];
        lp[0] = p.x, lp[1] = p.y, lp[2] = p.z, lp[3] = kind;
        float* lc = &lightColor_[static_cast<std::size_t>(n) * 4];
        lc[0] = l->color.r * l->intensity, lc[1] = l->color.g * l->intensity, lc[2] = l->color.b * l->intensity, lc[3] = l->range;
        float* ls = &lightSpot_[static_cast<std::size_t>(n) * 4];
        // The cosine of half the cone: a spotAngle of 60 gives cos 30, about 0.866.
        ls[0] = dir.x, ls[1] = dir.y, ls[2] = dir.z, ls[3] = std::cos(l->spotAngle * 0.5f * math::kDeg2Rad);
        ++n;
    }
    stats_.lights = n;

    gl_.Viewport(0, 0, width, height);
    // Clears obey both the scissor rectangle and the depth mask, so settings left over from
    // earlier drawing would limit them.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.DepthMask(GL_TRUE);
    if (cameras_.empty()) {
        gl_.ClearColor(0.49f, 0.62f, 0.78f, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Uniform calls write to the program in use, so this comes before the uploads and stays in
    // force through all the cameras.
    gl_.UseProgram(lit_.id);
    gl_.Uniform3fv(lit_.ambient, 1, glm::value_ptr(Vec3(kAmbient)));
    gl_.Uniform1i(lit_.lightCount, n);
    if (n > 0) {
        gl_.Uniform4fv(lit_.lightPos, n, lightPos_.data());
        gl_.Uniform4fv(lit_.lightColor, n, lightColor_.data());
        gl_.Uniform4fv(lit_.lightSpot, n, lightSpot_.data());
    }
    gl_.Uniform1i(lit_.texture, 0);
    gl_.Uniform4f(lit_.uvRect, 0, 0, 1, 1);
    // Unit 0 stays selected for the rest of the frame; the BindTexture calls below depend on it,
    // as both programs sample unit 0.
    gl_.ActiveTexture(GL_TEXTURE0);
    for (std::size_t i = 0; i < cameras_.size(); ++i) drawCamera(*cameras_[i], i == 0, width, height);
    stats_.cameras = static_cast<int>(cameras_.size());

    drawOverlay(world, width, height);
    texts_.endFrame();
}

void GlRenderer::drawMesh(const GpuMesh& mesh, const glm::mat4& model, Color color, GLuint texture, bool unlit) {
    gl_.UniformMatrix4fv(lit_.model, 1, GL_FALSE, glm::value_ptr(model));
    // The inverse transpose keeps normals at right angles to a surface under uneven scale: with a
    // scale of (2, 1, 1) the surface doubles along x while a normal's x part is halved.
    glm::mat4 normal = glm::transpose(glm::inverse(model));
    gl_.UniformMatrix4fv(lit_.normalMat, 1, GL_FALSE, glm::value_ptr(normal));
    gl_.Uniform4f(lit_.color, color.r, color.g, color.b, color.a);
    gl_.Uniform1i(lit_.useTexture, texture ? 1 : 0);
    gl_.Uniform1i(lit_.unlit, unlit ? 1 : 0);
    gl_.BindTexture(GL_TEXTURE_2D, texture ? texture : white_);
    gl_.BindVertexArray(mesh.vao);
    gl_.DrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.meshes;
}

void GlRenderer::drawCamera(const Camera& cam, bool first, int width, int height) {
    Rect px = cam.pixelRect();
    // The camera's rectangle is in the device's pixels; the drawable may be another size.
    float sx = static_cast<float>(width) / screenW_, sy = static_cast<float>(height) / screenH_;
    auto x = static_cast<GLint>(std::lround(px.x * sx)), y = static_cast<GLint>(std::lround(px.y * sy));
    auto w = static_cast<GLsizei>(std::lround(px.width * sx)), h = static_cast<GLsizei>(std::lround(px.height * sy));
    // Also protects the projection below, where h divides w.
    if (w <= 0 || h <= 0) return;
    gl_.Viewport(x, y, w, h);
    // A clear ignores the viewport and would wipe the whole drawable; the scissor confines it to
    // this camera's rectangle. Triangles are clipped to the viewport, so drawing does without it.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(x, y, w, h);
    gl_.DepthMask(GL_TRUE);
    if (first) {
        gl_.ClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        gl_.Clear(GL_DEPTH_BUFFER_BIT);
    }
    gl_.Disable(GL_SCISSOR_TEST);

    const SceneObject& eye = cam.object();
    glm::mat4 camPose = poseMatrix(eye, false);
    glm::mat4 view = glm::inverse(camPose);
    // Left-handed like the world, with depth from -1 to 1 as GL clips by default. The aspect comes
    // from the rounded pixel size, so it matches the viewport in use.
    glm::mat4 proj = glm::perspectiveLH_NO(cam.fieldOfView * math::kDeg2Rad, static_cast<float>(w) / static_cast<float>(h),
                                           cam.nearClipPlane, cam.farClipPlane);
    glm::mat4 viewProj = proj * view;
    gl_.UniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Enable(GL_CULL_FACE);  // meshes face outwards (MeshLibrary), so their backs are never drawn
    gl_.CullFace(GL_BACK);
    const AssetStore* assets = world_->findSystem<AssetStore>();

    // Opaque ones nearest first, so llvmpipe's early depth test skips what they hide; then the
    // see-through ones over them without writing depth.
    Vec3 eyePos = eye.position();
    // Squared distances sort the same as real ones and save a square root. They are measured to
    // each object's position, not its surface.
    auto nearer = [&](const MeshRenderer* a, const MeshRenderer* b) {
        Vec3 da = a->object().position() - eyePos, db = b->object().position() - eyePos;
        return math::dot(da, da) < math::dot(db, db);
    };
    std::sort(renderers_.begin(), renderers_.end(), nearer);  // in place: no buffer
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            gl_.Enable(GL_BLEND);
            gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl_.DepthMask(GL_FALSE);
        }
        for (std::size_t k = 0; k < renderers_.size(); ++k) {
            MeshRenderer* r = renderers_[pass == 0 ? k : renderers_.size() - 1 - k];  // see-through ones farthest first
            const SceneObject& o = r->object();
            if (!cam.cullingMask.contains(o.layer())) continue;
            // At alpha 1 a mesh is drawn in pass 0, at 0.5 in pass 1 and at 0 in neither, so one
            // camera draws no renderer twice.
            bool seeThrough = r->material.color.a < 0.999f;
            if (seeThrough != (pass == 1) || r->material.color.a <= 0) continue;
            const GpuMesh* mesh = nullptr;
            // Built-in names are tried first, so an asset sharing such a name is not reached from
            // here. A null from either lookup skips the renderer.
            if (Mesh::isBuiltIn(r->mesh)) {
                mesh = meshes_.builtIn(r->mesh);
            } else if (!r->mesh.empty()) {
                if (const Mesh* m = assets ? assets->find<Mesh>(r->mesh) : nullptr) mesh = meshes_.model(*m);
                else if (unknownMeshes_.insert(r->mesh).second)
                    std::fprintf(stderr, "ravenmoor: mesh \"%s\" (%s) is neither built in nor a Mesh asset; it is not drawn\n",
                                 r->mesh.c_str(), o.path().c_str());
            }
            if (!mesh) continue;
            drawMesh(*mesh, poseMatrix(o, true), r->material.color, textures_.get(r->material.texture), false);
        }
    }

    // Particles and world texts face the camera; being see-through, they leave depth alone.
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
    // The quad's front looks along -z and the camera looks along its own +z, so giving the quad
    // the camera's rotation turns its front to the viewer.
    glm::mat4 facing = glm::mat4_cast(eye.rotation());
    const GpuMesh* quad = meshes_.builtIn("quad");
    for (ParticleEmitter* e : emitters_) {
        if (!cam.cullingMask.contains(e->object().layer())) continue;
        auto it = particleState_.find(e);
        if (it == particleState_.end()) continue;
        const Emitter& st = it->second;
        for (const Particle& p : st.particles) {
            // A particle fades out as it doubles in size: halfway, t is 0.5, alpha is halved and a
            // size of 0.2 has become 0.3.
            float t = p.age / p.lifetime;
            Color c = st.color;
            c.a *= 1 - t;
            float size = st.size * (1 + t);
            glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), p.position) * facing, Vec3(size));
            drawMesh(*quad, m, c, 0, true);
            ++stats_.particles;
        }
    }
    for (TextMesh* t : textMeshes_)
        if (cam.cullingMask.contains(t->object().layer())) drawWorldText(*t, facing);
    // The next camera counts on this: its depth clear needs depth writes on, and its opaque pass
    // expects blending off.
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.DepthMask(GL_TRUE);
}

// The text is rasterised at one size and the quad is stretched, so fontSize and characterSize
// change the geometry, not the image. The text object's own pose places it, scale included.
void GlRenderer::drawWorldText(const TextMesh& t, const glm::mat4&) {
    constexpr int kRenderSize = 32;
    const TextImage& img = texts_.text(t.text, kRenderSize, false);
    if (!img.texture) return;
    // A line of a text mesh of characterSize 1 at the default font size is about a metre high.
    float perPixel = t.characterSize * (t.fontSize > 0 ? static_cast<float>(t.fontSize) / 13.0f : 1.0f) / static_cast<float>(kRenderSize);
    // With characterSize 1 and fontSize 26, perPixel is 26 / 13 / 32 = 0.0625, so an image 32
    // pixels high becomes 2 units high.
    float w = static_cast<float>(img.width) * perPixel, h = static_cast<float>(img.height) * perPixel;
    // Anchors count row by row from the upper left, three to a row. The offset moves the quad's
    // centre: 0 shifts it right and down by half its size, leaving the object at the text's top
    // left corner; 5 is column 2, row 1, so the text ends at the object, centred in height.
    int a = static_cast<int>(t.anchor);
    float ox = (a % 3 == 0 ? 0.5f : a % 3 == 1 ? 0.0f : -0.5f) * w;
    float oy = (a / 3 == 0 ? -0.5f : a / 3 == 1 ? 0.0f : 0.5f) * h;
    // Read right to left: the unit quad is sized, shifted by its anchor, then posed.
    glm::mat4 m = poseMatrix(t.object(), true) * glm::translate(glm::mat4(1.0f), Vec3(ox, oy, 0)) *
                  glm::scale(glm::mat4(1.0f), Vec3(w, h, 1));
    drawMesh(*meshes_.builtIn("quad"), m, t.color, img.texture, true);
}

// Depends on drawOverlay() having bound the overlay program and the unit quad, which uniforms
// place and stretch. Empty or fully transparent rectangles return before touching GL and are not
// counted.
void GlRenderer::overlayRect(Rect r, Color c, GLuint texture, Rect uv) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    gl_.Uniform4f(overlay_.rect, r.x, r.y, r.width, r.height);
    gl_.Uniform4f(overlay_.uvRect, uv.x, uv.y, uv.width, uv.height);
    gl_.Uniform4f(overlay_.color, c.r, c.g, c.b, c.a);
    gl_.Uniform1i(overlay_.useTexture, texture ? 1 : 0);
    gl_.BindTexture(GL_TEXTURE_2D, texture ? texture : white_);
    gl_.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++stats_.overlayItems;
}

void GlRenderer::overlayText(std::string_view text, Rect r, int fontSize, bool bold, Color color, int anchor) {
    const TextImage& img = texts_.text(text, fontSize > 0 ? fontSize : kDefaultFontSize, bold);
    if (!img.texture) return;
    float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    // The anchor shares out the free space: in a rectangle 100 wide a centred text 40 wide starts
    // 30 in. Nothing clips it: at 140 wide the free space is -40, and it sticks out by 20 on
    // either side.
    float fx = anchor % 3 == 0 ? 0.0f : anchor % 3 == 1 ? 0.5f : 1.0f;
    float fy = anchor / 3 == 0 ? 0.0f : anchor / 3 == 1 ? 0.5f : 1.0f;
    // Whole pixels keep glyphs sharp and pictures the same from run to run.
    Rect at{std::round(r.x + (r.width - w) * fx), std::round(r.y + (r.height - h) * fy), w, h};
    overlayRect(at, color, img.texture);
}

// The item's colour is a tint multiplied into each part, alpha included, so fading it fades
// background and text together.
void GlRenderer::drawGuiItem(const GuiDrawItem& it) {
    Color tint = it.color;
    Color text = times(it.textColor, tint);
    int anchor = static_cast<int>(it.alignment);
    switch (it.kind) {
        case GuiItemKind::Label:
            overlayText(it.text, it.rect, it.fontSize, false, text, anchor);
            break;
        case GuiItemKind::Box:
            overlayRect(it.rect, times({0.1f, 0.1f, 0.1f, 0.6f}, tint), 0);
            overlayText(it.text, it.rect, it.fontSize, false, text, anchor);
            break;
        case GuiItemKind::Button:
            // A button whose texture is found shows the picture alone; the pressed shade and the
            // caption belong to the plain version.
            if (GLuint tex = textures_.get(it.texture)) {
                overlayRect(it.rect, tint, tex);
            } else {
                overlayRect(it.rect, times(it.pressed ? Color{0.45f, 0.45f, 0.45f, 0.85f} : Color{0.2f, 0.2f, 0.2f, 0.75f}, tint), 0);
                overlayText(it.text, it.rect, it.fontSize, false, text, anchor);
            }
            break;
        case GuiItemKind::Slider: {
            Rect track{it.rect.x, it.rect.y + it.rect.height * 0.4f, it.rect.width, it.rect.height * 0.2f};
            overlayRect(track, times({0.15f, 0.15f, 0.15f, 0.8f}, tint), 0);
            float span = it.maxValue - it.minValue;
            // A zero span cannot be divided by, so the thumb stays at the left. Otherwise 3 on a
            // scale of 0 to 12 gives 0.25, and values off the scale stop at its ends.
            float t = span != 0 ? math::clamp((it.value - it.minValue) / span, 0.0f, 1.0f) : 0.0f;
            float thumbW = std::min(12.0f, it.rect.width);
            // The thumb travels over the width left beside it: on a slider 112 wide, t 0.5 puts it
            // 50 in.
            Rect thumb{std::round(it.rect.x + (it.rect.width - thumbW) * t), it.rect.y, thumbW, it.rect.height};
            overlayRect(thumb, times(it.pressed ? Color{0.9f, 0.9f, 0.9f, 1} : Color{0.7f, 0.7f, 0.7f, 1}, tint), 0);
            break;
        }
        case GuiItemKind::Texture:
            // An unset texture draws nothing, while one that cannot be found leaves a faint white
            // block.
            if (!it.texture) break;
            if (GLuint tex = textures_.get(it.texture)) overlayRect(it.rect, tint, tex);
            else overlayRect(it.rect, times({1, 1, 1, 0.35f}, tint), 0);
            break;
    }
}

// The services' screens fill with their own colours, opaque where they say so.
void GlRenderer::drawModalItem(const GuiDrawItem& it) {
    if (it.kind != GuiItemKind::Label) overlayRect(it.rect, it.color, 0);
    // A label turns bold from size 24 up, the other kinds at any size.
    if (!it.text.empty()) overlayText(it.text, it.rect, it.fontSize, it.kind != GuiItemKind::Label || it.fontSize >= 24, it.textColor,
                                      static_cast<int>(it.alignment));
}

void GlRenderer::drawOverlay(World& world, int width, int height) {
    // The last camera may have left the viewport on a smaller rectangle.
    gl_.Viewport(0, 0, width, height);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.UseProgram(overlay_.id);
    gl_.Uniform2f(overlay_.screen, screenW_, screenH_);
    gl_.Uniform1i(overlay_.texture, 0);
    // Bound once for all the overlayRect() calls below. unitQuad() runs before the bind, so the
    // unbinding that ends its first upload does not undo it.
    gl_.BindVertexArray(meshes_.unitQuad().vao);
    // Screen pixels (origin bottom left) to overlay pixels (origin top left).
    auto fromScreen = [&](Rect r) { return Rect{r.x, screenH_ - r.y - r.height, r.width, r.height}; };

    // On a screen 600 high, an inset at y 10 and 50 high flips to 600 - 10 - 50 = 540 from the
    // top.
    for (ScreenTexture* st : screenTextures_) {
        if (!st->texture) continue;
        GLuint tex = textures_.get(st->texture);
        overlayRect(fromScreen(st->pixelInset), tex ? st->color : times({1, 1, 1, 0.35f}, st->color), tex);
    }
    for (ScreenText* t : screenTexts_) {
        const TextImage& img = texts_.text(t->text, t->fontSize > 0 ? t->fontSize : kDefaultFontSize, false);
        if (!img.texture) continue;
        Vec2 p = t->screenPosition(static_cast<int>(screenW_), static_cast<int>(screenH_));
        int a = static_cast<int>(t->anchor);
        float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
        // With a point and no rectangle, the text shifts by its own size: 80 wide and centred, it
        // starts 40 left of the point.
        float fx = a % 3 == 0 ? 0.0f : a % 3 == 1 ? 0.5f : 1.0f;
        float fy = a / 3 == 0 ? 0.0f : a / 3 == 1 ? 0.5f : 1.0f;  // an upper anchor hangs the text below its point
        Rect at{std::round(p.x - w * fx), std::round(screenH_ - p.y - h * fy), w, h};
        overlayRect(at, t->color, img.texture);
    }
    for (Component* c : uiImages_) {
        const UIRect* r = c->object().getComponent<UIRect>();
        if (!r) continue;
        Rect at = fromScreen(r->rect);
        if (auto* img = dynamic_cast<UIImage*>(c)) {
            GLuint tex = textures_.get(img->sprite);
            overlayRect(at, img->color, tex);
        } else if (auto* raw = dynamic_cast<UIRawImage*>(c)) {
            GLuint tex = textures_.get(raw->texture);
            // The UV rectangle counts from the bottom of the picture; rows are stored top first.
            Rect uv{raw->uvRect.x, 1 - raw->uvRect.y - raw->uvRect.height, raw->uvRect.width, raw->uvRect.height};
            // A uvRect with y 0 and height 0.25, the bottom quarter, becomes y 0.75, the last
            // quarter of the stored rows.
            overlayRect(at, raw->color, tex, uv);
        }
    }
    // Modal screens follow the game's GUI, so they cover it.
    if (const Gui* gui = world.findSystem<Gui>())
        for (const GuiDrawItem& item : gui->drawList()) drawGuiItem(item);
    if (const ModalScreens* modal = world.findSystem<ModalScreens>())
        for (const GuiDrawItem& item : modal->drawList()) drawModalItem(item);
    // Unbound so that a later element buffer binding cannot alter the quad's vertex array.
    gl_.BindVertexArray(0);
    gl_.Disable(GL_BLEND);
}

}  // namespace rm::gl
