// OpenGL 1.1 and GLU from the system's GL headers; the build links either the
// real library or the recording one used by tests.
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>
