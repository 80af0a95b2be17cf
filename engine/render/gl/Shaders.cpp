/*
 * Holds the GLSL for the lit and overlay programs and turns it into linked programs with their
 * uniform locations looked up. The two build functions pass their sources through buildProgram,
 * which compiles both stages and links them; a failure at any step frees what was created and
 * throws with the driver's log. The lit source spells out 8 as the size of its light arrays and
 * its loop limit, so a change to kMaxLights has to be made there too. Point and spot lights fade
 * with the square of the remaining range: halfway out, 0.5 * 0.5 leaves a quarter.
 */
#include "engine/render/gl/Shaders.h"

#include <stdexcept>
#include <string>

namespace rm::gl {

namespace {

// Positions go through world space because the fragment stage measures the distance to each light
// from vPos. Only the upper 3x3 of uNormalMat counts, and the fragment stage normalises the result
// again, as interpolation changes its length. uUvRect is an offset in xy and a size in zw: with
// (0.5, 0, 0.5, 1), an aUv.x of 0.5 becomes 0.75.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uNormalMat;
uniform vec4 uUvRect;
out vec3 vPos;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vPos = world.xyz;
    vNormal = mat3(uNormalMat) * aNormal;
    vUv = uUvRect.xy + aUv * uUvRect.zw;
    gl_Position = uViewProj * world;
}
)";

// Lights: position or direction in xyz, kind in w (0 directional, 1 point, 2 spot); colour times
// intensity in rgb, range in a; a spot's axis in xyz and the cosine of its half angle in w.
const char* kLitFragment = R"(
in vec3 vPos;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uUseTexture;
uniform sampler2D uTexture;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
out vec4 fragColor;
void main() {
    vec4 base = uColor;
    if (uUseTexture != 0) base *= texture(uTexture, vUv);
    // No discard anywhere: a shader that may discard loses llvmpipe's early depth test.
    if (uUnlit != 0) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec4 lp = uLightPos[i];
        vec3 toLight;
        float fade = 1.0;
        if (lp.w < 0.5) {
            toLight = -normalize(lp.xyz);
        } else {
            vec3 d = lp.xyz - vPos;
            float dist = length(d);
            toLight = d / max(dist, 0.0001);
            float range = max(uLightColor[i].a, 0.0001);
            float t = clamp(1.0 - dist / range, 0.0, 1.0);
            fade = t * t;
            if (lp.w > 1.5) {
                float c = dot(-toLight, normalize(uLightSpot[i].xyz));
                float edge = uLightSpot[i].w;
                fade *= clamp((c - edge) / max(1.0 - edge, 0.0001) * 4.0, 0.0, 1.0);
            }
        }
        light += uLightColor[i].rgb * max(dot(n, toLight), 0.0) * fade;
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// Takes pixels with y growing downwards and flips them into clip space. On an 800 by 600 screen
// the pixel (200, 150) becomes x = 0.25 * 2 - 1 = -0.5 and y = 1 - 0.25 * 2 = 0.5. The corner
// position doubles as the texture coordinate, so the mesh must span 0..1 on x and y.
const char* kOverlayVertex = R"(
layout(location = 0) in vec3 aPos;
uniform vec4 uRect;
uniform vec2 uScreen;
uniform vec4 uUvRect;
out vec2 vUv;
void main() {
    vec2 p = uRect.xy + aPos.xy * uRect.zw;
    vUv = uUvRect.xy + aPos.xy * uUvRect.zw;
    gl_Position = vec4(p.x / uScreen.x * 2.0 - 1.0, 1.0 - p.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// With uUseTexture at 0 the rectangle is plain uColor; otherwise uColor tints the picture, which
// is how white text gets its colour.
const char* kOverlayFragment = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform int uUseTexture;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uUseTexture != 0) c *= texture(uTexture, vUv);
    fragColor = c;
}
)";

GLuint compile(const Api& gl, GLenum kind, const char* body) {
    const char* header = gl.es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    const char* parts[2] = {header, body};
    GLuint s = gl.CreateShader(kind);
    // GL joins the two strings in order, and the null lengths mean each ends at its NUL. #version
    // has to come first in the result, so a body must not carry its own.
    gl.ShaderSource(s, 2, parts, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        // The log has to be read before this, as deleting the shader discards it.
        gl.DeleteShader(s);
        throw std::runtime_error(std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log);
    }
    return s;
}

}  // namespace

const char* litVertexSource() { return kLitVertex; }
const char* litFragmentSource() { return kLitFragment; }
const char* overlayVertexSource() { return kOverlayVertex; }
const char* overlayFragmentSource() { return kOverlayFragment; }

GLuint buildProgram(const Api& gl, const char* vertexBody, const char* fragmentBody) {
    GLuint vs = compile(gl, GL_VERTEX_SHADER, vertexBody);
    GLuint fs = 0;
    try {
        fs = compile(gl, GL_FRAGMENT_SHADER, fragmentBody);
    } catch (...) {
        // The fragment stage threw, so the finished vertex shader has no other owner.
        gl.DeleteShader(vs);
        throw;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    // Deleting an attached shader only marks it: GL keeps it until the program goes, so from here
    // the program id is the one thing to free.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
        gl.DeleteProgram(p);
        throw std::runtime_error(std::string("shader program: ") + log);
    }
    return p;
}

LitProgram buildLitProgram(const Api& gl) {
    LitProgram p;
    p.id = buildProgram(gl, kLitVertex, kLitFragment);
    // A name the linked program does not use gives -1, which the glUniform calls ignore. For the
    // light arrays the plain name gives the location of element 0, from which the whole array can
    // be set in one call.
    auto u = [&](const char* n) { return gl.GetUniformLocation(p.id, n); };
    p.model = u("uModel");
    p.viewProj = u("uViewProj");
    p.normalMat = u("uNormalMat");
    p.color = u("uColor");
    p.useTexture = u("uUseTexture");
    p.texture = u("uTexture");
    p.unlit = u("uUnlit");
    p.ambient = u("uAmbient");
    p.lightCount = u("uLightCount");
    p.lightPos = u("uLightPos");
    p.lightColor = u("uLightColor");
    p.lightSpot = u("uLightSpot");
    p.uvRect = u("uUvRect");
    return p;
}

OverlayProgram buildOverlayProgram(const Api& gl) {
    OverlayProgram p;
    p.id = buildProgram(gl, kOverlayVertex, kOverlayFragment);
    auto u = [&](const char* n) { return gl.GetUniformLocation(p.id, n); };
    p.rect = u("uRect");
    p.screen = u("uScreen");
    p.uvRect = u("uUvRect");
    p.color = u("uColor");
    p.useTexture = u("uUseTexture");
    p.texture = u("uTexture");
    return p;
}

}  // namespace rm::gl
