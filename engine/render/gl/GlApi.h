/*
 * Keeps the OpenGL entry points in one macro list that is expanded twice: here into the function
 * pointer members of Api, and in Api::load into the lookups that fill them. Because both come from
 * the same rows, a member can't exist without being loaded. The order of use is to create a
 * context, call load once with a lookup function, and draw through the table only if it returned
 * true.
 */
#pragma once
// The OpenGL functions the renderer calls, loaded once through the window's context
// (SDL_GL_GetProcAddress) instead of a loader library. Only calls that OpenGL 3.3 core and
// OpenGL ES 3.0 share are listed, so a phone build can use the same table.
#include <GL/glcorearb.h>

namespace rm::gl {

// Each row gives the pointer type from glcorearb.h, the member's name and the name to look up. The
// row for Clear becomes a member Clear of type PFNGLCLEARPROC, and in load a lookup of the string
// "glClear". To add a function, add one row; nothing else needs to change. Every row but the last
// must end in a backslash with nothing after it, and a line comment can't go between rows, since
// the joined lines would make it swallow the rest of the list. A function the context lacks makes
// the whole load fail, so list only what is required.
#define RM_GL_FUNCTIONS(X)                                                                     \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                                  \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                     \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                           \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                        \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                            \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)                   \
    X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                                              \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                                  \
    X(PFNGLCLEARPROC, Clear, glClear)                                                          \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                           \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                                  \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                     \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                                  \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                   \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                              \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                              \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                                    \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                                     \
    X(PFNGLENABLEPROC, Enable, glEnable)                                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray)    \
    X(PFNGLFINISHPROC, Finish, glFinish)                                                       \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                           \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                        \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                            \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                      \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                         \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                        \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                              \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                        \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                        \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                           \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                                    \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                           \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                                  \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                              \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                              \
    X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f)                                              \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv, glUniform3fv)                                           \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                                              \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                         \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)                \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)

// The pointers start null and calling one before load has filled it is undefined behaviour. After
// a failed load on a fresh table, the entries before the missing one are set and the rest are
// still null, so the table must not be used in part. load leaves es alone, so whoever creates the
// context has to set it. On Windows, function pointers can depend on the context they were fetched
// under, so load with that context current.
struct Api {
// Uses only the type and the member's name; the third argument matters to the loader alone but has
// to be accepted, as both expansions share the same rows.
#define RM_GL_MEMBER(type, member, name) type member = nullptr;
    // Members are declared in the order of the list, which is also the order load tries them in,
    // so missing names the earliest listed function that wasn't found. The helper macro is
    // undefined straight after, which keeps it out of files that include this header.
    RM_GL_FUNCTIONS(RM_GL_MEMBER)
#undef RM_GL_MEMBER
    bool es = false;  // an OpenGL ES context: shaders get the ES header

    // Fills every entry through `getProc`; false (and `missing` names the first one) when the
    // context lacks one.
    bool load(void* (*getProc)(const char*), const char** missing);
};

}  // namespace rm::gl
