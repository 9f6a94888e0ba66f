// The WebGL 1 / OpenGL ES 2.0 calls the layer makes, under the browser build's prefixed names so that our own GL 1.1 entry points can share the program.
#pragma once
#include <cstddef>

#include "glapi.h"

// One line per call: result, name without the prefix, parameters, arguments.
// The list also drives the native test's forwarders and the benchmark's
// no-op stand-ins, so the three can never disagree on a signature.
#define WEBGL_ES2_CALLS(X)                                                                                         \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                                      \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const char* name), (program, index, name))          \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                          \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                                       \
    X(void, BlendFunc, (GLenum src, GLenum dst), (src, dst))                                                       \
    X(void, BufferData, (GLenum target, std::ptrdiff_t size, const void* data, GLenum usage),                      \
      (target, size, data, usage))                                                                                 \
    X(void, Clear, (GLbitfield mask), (mask))                                                                      \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                \
    X(void, ClearDepthf, (GLfloat depth), (depth))                                                                 \
    X(void, CompileShader, (GLuint shader), (shader))                                                              \
    X(GLuint, CreateProgram, (void), ())                                                                           \
    X(GLuint, CreateShader, (GLenum type), (type))                                                                 \
    X(void, DeleteShader, (GLuint shader), (shader))                                                               \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                                    \
    X(void, DepthFunc, (GLenum func), (func))                                                                      \
    X(void, Disable, (GLenum cap), (cap))                                                                          \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                           \
    X(void, Enable, (GLenum cap), (cap))                                                                           \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                                      \
    X(void, Finish, (void), ())                                                                                    \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                                               \
    X(void, GenTextures, (GLsizei n, GLuint * textures), (n, textures))                                            \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, char* log),                        \
      (program, size, length, log))                                                                                \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params), (program, pname, params))                \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, char* log), (shader, size, length, log)) \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params))                   \
    X(GLint, GetUniformLocation, (GLuint program, const char* name), (program, name))                              \
    X(void, LinkProgram, (GLuint program), (program))                                                              \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                              \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),        \
      (x, y, w, h, format, type, pixels))                                                                          \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const char* const* text, const GLint* length),            \
      (shader, count, text, length))                                                                               \
    X(void, TexImage2D,                                                                                            \
      (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format,        \
       GLenum type, const void* pixels),                                                                           \
      (target, level, internalFormat, w, h, border, format, type, pixels))                                         \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))                     \
    X(void, Uniform1i, (GLint location, GLint value), (location, value))                                           \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))           \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))           \
    X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),          \
      (location, count, transpose, value))                                                                         \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),          \
      (location, count, transpose, value))                                                                         \
    X(void, UseProgram, (GLuint program), (program))                                                               \
    X(void, VertexAttribPointer,                                                                                   \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),           \
      (index, size, type, normalized, stride, pointer))                                                            \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

#define WEBGL_ES2_DECLARE(result, name, params, args) result emscripten_gl##name params;
extern "C" {
WEBGL_ES2_CALLS(WEBGL_ES2_DECLARE)
}
#undef WEBGL_ES2_DECLARE

// The ES 2.0 values beyond GL 1.1's headers, under our own names so that no
// header's definitions can clash with them.
constexpr GLenum ES2_ARRAY_BUFFER = 0x8892;
constexpr GLenum ES2_STREAM_DRAW = 0x88E0;
constexpr GLenum ES2_FRAGMENT_SHADER = 0x8B30;
constexpr GLenum ES2_VERTEX_SHADER = 0x8B31;
constexpr GLenum ES2_COMPILE_STATUS = 0x8B81;
constexpr GLenum ES2_LINK_STATUS = 0x8B82;
