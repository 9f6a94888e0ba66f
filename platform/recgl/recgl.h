// The recording GL: every GL 1.1 and GLU call the demo makes, recorded with its
// arguments, and the state the demo relies on, tracked. Tests link it instead
// of the system's GL.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "glapi.h"

struct RecGlCall {
    const char* name;     // the GL function's name, e.g. "glVertex3f"; or a marker's text
    double args[10];      // numeric arguments in call order (enums as numbers)
    int argCount;
    const void* pointer;  // the data pointer of glLightfv, glGenTextures, gluBuild2DMipmaps
};

struct RecGlState {
    std::set<GLenum> enabled;
    GLfloat clearColor[4];
    GLclampd clearDepth;
    GLenum blendSrc, blendDst;
    GLenum depthFunc;
    GLenum shadeModel;
    GLfloat light1Ambient[4], light1Diffuse[4], light1Position[4];
    GLuint boundTexture;  // bound to GL_TEXTURE_2D
    GLfloat normal[3];    // the current normal; (0, 0, 1) initially
    GLfloat texCoord[2];
    GLfloat color[4];
    GLenum matrixMode;
    GLint viewport[4];
    GLenum primitive;     // inside glBegin..glEnd, else 0xFFFFFFFF
    GLuint nextTextureName;
};

// Clears the call log and puts the state back to GL's initial values.
void RecGlReset();
// When off, calls only update the state (for benchmarks); on by default.
void RecGlSetRecording(bool on);
const std::vector<RecGlCall>& RecGlCalls();
const RecGlState& RecGlGetState();
// Adds a marker to the log, so tests can see where other code ran between GL calls.
void RecGlMark(const char* text);
// The calls of the log named `name`, in order.
std::vector<RecGlCall> RecGlCallsNamed(const char* name);
