// The GL 1.1 layer over WebGL 1 as the web backend sees it: the demo calls glBegin, glLightfv, ... and the backend starts the layer in each context and flushes it before the browser shows a frame.
#pragma once

// Compiles the shaders and makes the vertex buffer in the current context and
// puts every GL 1.1 state the layer tracks back to its initial value. Call it
// once in each new context, before any GL call; calling it again resets the
// state (textures already made are left alone). False if the shaders do not
// build; WebGlStartLog() then says why.
bool WebGlStart(void);
const char* WebGlStartLog(void);

// Draws the vertices batched so far. Every GL call that changes what a
// drawing looks like flushes by itself; the frame's end must call this.
void WebGlFlush(void);
