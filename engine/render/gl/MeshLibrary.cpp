/*
 * Produces triangle meshes, computed from a built-in name or read from a glTF file, and keeps them
 * on the GPU. Both sources fill a plain MeshData in memory, faceOutwards() settles the winding,
 * and upload() copies the result into GL buffers. builtIn() and model() do this on first request
 * and answer from their caches afterwards, so a GL context must be current when they are called.
 * The shape helpers append: each offsets its indices by the vertices already there, so several
 * pieces can share one MeshData.
 */
#include "engine/render/gl/MeshLibrary.h"

#include "engine/content/AssetFiles.h"
#include "engine/render/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>

namespace rm::gl {

namespace {

constexpr float kPi = 3.14159265358979f;

// a and b are whole edges from corner o. Each quad has four vertices of its own, because adjoining
// box faces need different normals at the same corner. o takes the picture's lower left, (0, 1)
// with rows stored top first.
void addQuad(MeshData& d, glm::vec3 o, glm::vec3 a, glm::vec3 b, glm::vec3 n) {
    auto base = static_cast<std::uint32_t>(d.vertices.size());
    glm::vec3 p[4] = {o, o + a, o + a + b, o + b};
    float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) d.vertices.push_back({p[i].x, p[i].y, p[i].z, n.x, n.y, n.z, uv[i][0], uv[i][1]});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) d.indices.push_back(base + i);
}

// A surface of revolution around y: rings from bottom to top, each (radius, y, normal y-part).
struct Ring {
    // nr is the outward part of the normal, swept around the axis; ny is its upward part.
    float radius, y, nr, ny;
};
// Each ring has segments + 1 vertices: the first and last share a place but carry u 0 and u 1, or
// the picture would run backwards across the last strip. It takes at least two rings, as v divides
// by their count less one.
void addLathe(MeshData& d, const std::vector<Ring>& rings, int segments) {
    auto base = static_cast<std::uint32_t>(d.vertices.size());
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            const Ring& g = rings[r];
            d.vertices.push_back({g.radius * c, g.y, g.radius * sn, g.nr * c, g.ny, g.nr * sn,
                                  static_cast<float>(s) / static_cast<float>(segments),
                                  1 - static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
        }
    auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // b sits above a in the next ring. With 24 segments a row is 25 long, so from base 0,
            // r 1 and s 2 give a 27 and b 52: triangles (27, 52, 28) and (28, 52, 53).
            std::uint32_t a = base + r * row + s, b = a + row;
            d.indices.insert(d.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// A fan around a centre vertex. The rim has its own vertices, apart from the side wall's, so the
// two normals meet in a sharp edge.
void addCap(MeshData& d, float radius, float y, float ny, int segments) {
    auto centre = static_cast<std::uint32_t>(d.vertices.size());
    d.vertices.push_back({0, y, 0, 0, ny, 0, 0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        d.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a), 0, ny, 0, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        d.indices.insert(d.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

// Rings of a half sphere of radius r centred at y0, from its pole (`up` false: the bottom pole).
void hemisphereRings(std::vector<Ring>& out, float r, float y0, bool up, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        // Both halves run upwards, -90 to 0 degrees or 0 to 90, so a bottom half followed by a top
        // one keeps the rising order addLathe() expects.
        float phi = up ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        out.push_back({r * std::cos(phi), y0 + r * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
}

// Our world is left-handed, so a face is seen from its front when its corners turn clockwise in
// right-handed terms: the cross product of its edges points against its normal. Turning every
// triangle that way lets the renderer skip back faces whatever order a shape was built in.
void faceOutwards(MeshData& d) {
    for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
        const Vertex& a = d.vertices[d.indices[t]];
        const Vertex& b = d.vertices[d.indices[t + 1]];
        const Vertex& c = d.vertices[d.indices[t + 2]];
        glm::vec3 e = glm::cross(glm::vec3(b.px - a.px, b.py - a.py, b.pz - a.pz), glm::vec3(c.px - a.px, c.py - a.py, c.pz - a.pz));
        glm::vec3 n = glm::vec3(a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz);
        // The plane needs this swap: its edges give a cross product along +y, the same way as its
        // normal. Triangles with no area or with zero normals give 0 and keep the order they came
        // in.
        if (glm::dot(e, n) > 0) std::swap(d.indices[t + 1], d.indices[t + 2]);
    }
}

}  // namespace

// A name outside this chain yields an empty mesh; builtIn() checks the name first.
MeshData builtInMesh(std::string_view name) {
    MeshData d;
    constexpr int kSegments = 24;
    if (name == "box") {
        const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        float h = 0.5f;
        // Edges are picked without regard to winding, since faceOutwards() evens it out. The faces
        // span -0.5 to 0.5.
        addQuad(d, {-h, -h, -h}, X, Y, -Z);   // -z
        addQuad(d, {h, -h, h}, -X, Y, Z);     // +z
        addQuad(d, {-h, -h, h}, Z * -1.0f, Y, -X);
        addQuad(d, {h, -h, -h}, Z, Y, X);
        addQuad(d, {-h, h, -h}, X, Z, Y);
        addQuad(d, {-h, -h, h}, X, -Z, -Y);
    } else if (name == "quad") {
        // Faces -z, towards a camera looking along +z.
        addQuad(d, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    } else if (name == "plane") {
        addQuad(d, {-5, 0, 5}, {10, 0, 0}, {0, 0, -10}, {0, 1, 0});
    } else if (name == "sphere") {
        std::vector<Ring> rings;
        for (int i = 0; i <= 16; ++i) {
            float phi = -kPi / 2 + kPi * static_cast<float>(i) / 16;
            rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
        }
        addLathe(d, rings, kSegments);
    } else if (name == "capsule") {
        std::vector<Ring> rings;
        // Half spheres centred at -0.5 and 0.5 make a shape 2 high. The straight wall comes from
        // addLathe() joining the two equator rings like any other neighbours.
        hemisphereRings(rings, 0.5f, -0.5f, false, 8);
        hemisphereRings(rings, 0.5f, 0.5f, true, 8);
        addLathe(d, rings, kSegments);
    } else if (name == "cylinder") {
        addLathe(d, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, kSegments);
        addCap(d, 0.5f, -1, -1, kSegments);
        addCap(d, 0.5f, 1, 1, kSegments);
    }
    faceOutwards(d);
    return d;
}

namespace {

// Reads accessor `index` as `n` floats per element.
bool readFloats(const tinygltf::Model& m, int index, int n, std::vector<float>& out) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
    const auto& acc = m.accessors[static_cast<std::size_t>(index)];
    if (acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || acc.bufferView < 0) return false;
    const auto& view = m.bufferViews[static_cast<std::size_t>(acc.bufferView)];
    const auto& buf = m.buffers[static_cast<std::size_t>(view.buffer)];
    // A stride of 0 means tightly packed: 12 bytes for three floats.
    std::size_t stride = view.byteStride ? view.byteStride : sizeof(float) * static_cast<std::size_t>(n);
    std::size_t start = view.byteOffset + acc.byteOffset;
    // The last element needs its own bytes, not a full stride: 10 positions at stride 32 end at 32
    // * 9 + 12 = 300. The count test keeps count - 1 from wrapping.
    if (acc.count > 0 && start + stride * (acc.count - 1) + sizeof(float) * static_cast<std::size_t>(n) > buf.data.size()) return false;
    out.resize(acc.count * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < acc.count; ++i)
        std::memcpy(&out[i * static_cast<std::size_t>(n)], &buf.data[start + i * stride], sizeof(float) * static_cast<std::size_t>(n));
    return true;
}

// Widens indices of 1, 2 or 4 bytes to 32 bits; any other component type leaves size at 0 and is
// refused.
bool readIndices(const tinygltf::Model& m, int index, std::vector<std::uint32_t>& out) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
    const auto& acc = m.accessors[static_cast<std::size_t>(index)];
    if (acc.bufferView < 0) return false;
    const auto& view = m.bufferViews[static_cast<std::size_t>(acc.bufferView)];
    const auto& buf = m.buffers[static_cast<std::size_t>(view.buffer)];
    std::size_t size = acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                       : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                       : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                     : 0;
    if (!size) return false;
    std::size_t stride = view.byteStride ? view.byteStride : size;
    std::size_t start = view.byteOffset + acc.byteOffset;
    if (acc.count > 0 && start + stride * (acc.count - 1) + size > buf.data.size()) return false;
    out.resize(acc.count);
    for (std::size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = &buf.data[start + i * stride];
        // Zeroed first, because a short index fills just the lowest bytes.
        std::uint32_t v = 0;
        std::memcpy(&v, p, size);  // little-endian data, little-endian machine
        out[i] = v;
    }
    return true;
}

// A full matrix wins over separate parts. glTF and glm both store columns first, so the 16 values
// copy straight across.
glm::mat4 nodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    glm::mat4 m(1.0f);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF lists a quaternion as x, y, z, w, while this glm constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// Bakes a node and its descendants into one vertex list, with the parents' matrices already
// applied. On failure, out keeps what was added up to then, so the caller has to discard it.
bool addNode(const tinygltf::Model& m, int nodeIndex, const glm::mat4& parent, MeshData& out, std::string& error, int depth) {
    // The depth limit ends the recursion if nodes refer back to one another.
    if (nodeIndex < 0 || nodeIndex >= static_cast<int>(m.nodes.size()) || depth > 64) {
        error = "a node index is out of range";
        return false;
    }
    const auto& node = m.nodes[static_cast<std::size_t>(nodeIndex)];
    glm::mat4 world = parent * nodeMatrix(node);
    glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(world)));
    if (node.mesh >= 0 && node.mesh < static_cast<int>(m.meshes.size())) {
        for (const auto& prim : m.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            // -1 stands for a mode left unset, and glTF's default is triangles. Other kinds are
            // passed over.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) continue;
            std::vector<float> p, n, uv;
            if (!readFloats(m, pos->second, 3, p)) {
                error = "positions that are not 3 floats inside their buffer";
                return false;
            }
            std::size_t count = p.size() / 3;
            // These two results can be ignored: an attribute that is absent or unreadable fails
            // the size checks below and becomes zeros.
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) readFloats(m, it->second, 3, n);
            if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) readFloats(m, it->second, 2, uv);
            if (n.size() != count * 3) n.assign(count * 3, 0.0f);
            if (uv.size() != count * 2) uv.assign(count * 2, 0.0f);
            std::vector<std::uint32_t> idx;
            if (prim.indices >= 0) {
                if (!readIndices(m, prim.indices, idx)) {
                    error = "indices that do not fit their buffer";
                    return false;
                }
            } else {
                for (std::uint32_t i = 0; i < count; ++i) idx.push_back(i);
            }
            // Each primitive counts its indices from 0: with 100 vertices already stored, its
            // index 3 becomes 103.
            auto base = static_cast<std::uint32_t>(out.vertices.size());
            for (std::size_t i = 0; i < count; ++i) {
                glm::vec3 wp = glm::vec3(world * glm::vec4(p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 1));
                glm::vec3 wn = normalMat * glm::vec3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]);
                if (glm::length(wn) > 0) wn = glm::normalize(wn);
                out.vertices.push_back({wp.x, wp.y, wp.z, wn.x, wn.y, wn.z, uv[i * 2], uv[i * 2 + 1]});
            }
            for (std::uint32_t i : idx) {
                // Checked against this primitive's own count before the shift; afterwards a bad
                // index could land unnoticed among another primitive's vertices.
                if (i >= count) {
                    error = "an index past the last vertex";
                    return false;
                }
                out.indices.push_back(base + i);
            }
        }
    }
    for (int child : node.children)
        if (!addNode(m, child, world, out, error, depth + 1)) return false;
    return true;
}

}  // namespace

bool readGltf(const std::string& path, MeshData& out, std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string warn;
    // The comparison is case-sensitive; any other extension is read as glTF's JSON form.
    bool binary = std::filesystem::path(path).extension() == ".glb";
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warn, path) : loader.LoadASCIIFromFile(&model, &error, &warn, path);
    if (!ok) {
        if (error.empty()) error = "it is not a glTF file";
        return false;
    }
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        int s = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size()) ? model.defaultScene : 0;
        roots = model.scenes[static_cast<std::size_t>(s)].nodes;
    } else {
        for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i) roots.push_back(i);
    }
    for (int r : roots)
        if (!addNode(model, r, glm::mat4(1.0f), out, error, 0)) return false;
    if (out.indices.empty()) {
        error = "it holds no triangles";
        return false;
    }
    // Runs once the node matrices are applied, so parts mirrored by a negative scale, whose
    // winding has flipped, are turned back too.
    faceOutwards(out);
    return true;
}

// models_ is not walked, as its entries merely point at meshes kept in meshes_. quad_ lives
// outside that map and is dropped separately.
MeshLibrary::~MeshLibrary() {
    auto drop = [&](GpuMesh& m) {
        if (m.vao) gl_.DeleteVertexArrays(1, &m.vao);
        if (m.vbo) gl_.DeleteBuffers(1, &m.vbo);
        if (m.ebo) gl_.DeleteBuffers(1, &m.ebo);
    };
    for (auto& [k, m] : meshes_) drop(m);
    drop(quad_);
}

GpuMesh MeshLibrary::upload(const MeshData& d) {
    GpuMesh m;
    gl_.GenVertexArrays(1, &m.vao);
    // Bound first because the vertex array records the attribute layout and the element buffer set
    // below; drawing then needs nothing but this one bind. It is unbound last, while the element
    // buffer is still attached.
    gl_.BindVertexArray(m.vao);
    gl_.GenBuffers(1, &m.vbo);
    gl_.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(), GL_STATIC_DRAW);
    gl_.GenBuffers(1, &m.ebo);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)), d.indices.data(),
                   GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl_.EnableVertexAttribArray(0);
    // Slots 0, 1 and 2 are position, normal and texture coordinate, and must agree with the
    // shaders' inputs.
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, px)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, nx)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    gl_.BindVertexArray(0);
    m.count = static_cast<GLsizei>(d.indices.size());
    return m;
}

const GpuMesh* MeshLibrary::builtIn(std::string_view name) {
    if (!Mesh::isBuiltIn(name)) return nullptr;
    auto it = meshes_.find(std::string(name));
    if (it == meshes_.end()) it = meshes_.emplace(std::string(name), upload(builtInMesh(name))).first;
    return &it->second;
}

// The cache goes by the asset's address and stores failures as null, so a broken file is read and
// reported once.
const GpuMesh* MeshLibrary::model(const Mesh& asset) {
    if (auto it = models_.find(&asset); it != models_.end()) return it->second;
    std::string path = assetFilePath(asset.manifestDir, asset.file);
    MeshData d;
    std::string error;
    const GpuMesh* result = nullptr;
    if (readGltf(path, d, error)) {
        // The prefix keeps an asset named "box" apart from the built-in box in the same map.
        result = &meshes_.emplace("asset:" + asset.name, upload(d)).first->second;
    } else {
        std::fprintf(stderr, "ravenmoor: mesh \"%s\": cannot read \"%s\": %s; it is not drawn\n", asset.name.c_str(), path.c_str(),
                     error.c_str());
    }
    models_.emplace(&asset, result);
    return result;
}

// Spans 0 to 1 on both axes, so a rectangle's position and size can be applied directly. It skips
// faceOutwards(), as drawCamera() turns culling off before the overlay is drawn.
const GpuMesh& MeshLibrary::unitQuad() {
    if (!quad_.vao) {
        MeshData d;
        addQuad(d, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        for (auto& v : d.vertices) {  // texture coordinates follow the pixel rectangle, top row first
            v.u = v.px;
            v.v = v.py;
        }
        quad_ = upload(d);
    }
    return quad_;
}

}  // namespace rm::gl
