#pragma once
// The renderer's two programs. Their sources are written once for both OpenGL 3.3 core and
// OpenGL ES 3.0: only the first lines (#version and precision) differ.
#include "engine/render/gl/GlApi.h"

#include <string>

namespace rm::gl {

constexpr int kMaxLights = 8;

// The lit program: world meshes, billboards and text in the world (the last two unlit).
struct LitProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMat = -1, color = -1, useTexture = -1, texture = -1, unlit = -1, ambient = -1,
          lightCount = -1, lightPos = -1, lightColor = -1, lightSpot = -1, uvRect = -1;
};

// The overlay program: pictures, text and plain rectangles in pixel rectangles of the screen.
struct OverlayProgram {
    GLuint id = 0;
    GLint rect = -1, screen = -1, uvRect = -1, color = -1, useTexture = -1, texture = -1;
};

// The header for the context in use, then the body. Throws std::runtime_error with the
// compiler's log when a program does not build.
GLuint buildProgram(const Api& gl, const char* vertexBody, const char* fragmentBody);
LitProgram buildLitProgram(const Api& gl);
OverlayProgram buildOverlayProgram(const Api& gl);

// The shader sources, for a test that compiles them under both headers.
const char* litVertexSource();
const char* litFragmentSource();
const char* overlayVertexSource();
const char* overlayFragmentSource();

}  // namespace rm::gl
