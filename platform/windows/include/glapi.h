// OpenGL 1.1 and GLU as the Windows system provides them.
#pragma once
#include "winapi.h"
#include <GL/gl.h>
#include <GL/glu.h>
