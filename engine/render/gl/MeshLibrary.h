#pragma once
// The meshes the renderer draws, each uploaded once: the built-in shapes (see engine/render/Mesh.h
// for their sizes) made on first use, and glTF models read with tinygltf the first time a
// renderer names them. A model that cannot be read is reported once on standard error and then
// drawn as nothing.
#include "engine/render/gl/GlApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rm {
class Mesh;
}

namespace rm::gl {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// The shapes as data (tests read them without a GL context).
MeshData builtInMesh(std::string_view name);
// A glTF file's triangles, every primitive of every mesh of its default scene, with node
// transforms applied. False, with `error` set, when the file cannot be read or holds no triangles.
bool readGltf(const std::string& path, MeshData& out, std::string& error);

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};

class MeshLibrary {
public:
    explicit MeshLibrary(const Api& gl) : gl_(gl) {}
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // Null for an empty name or a model that cannot be read.
    const GpuMesh* builtIn(std::string_view name);
    const GpuMesh* model(const Mesh& asset);
    const GpuMesh& unitQuad();  // 0..1 on x and y, for the overlay

private:
    GpuMesh upload(const MeshData& d);
    const Api& gl_;
    std::unordered_map<std::string, GpuMesh> meshes_;  // by built-in name or "asset:" + model name
    std::unordered_map<const Mesh*, const GpuMesh*> models_;
    GpuMesh quad_;
};

}  // namespace rm::gl
