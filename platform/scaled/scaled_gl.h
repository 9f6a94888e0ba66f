// The system's GL drawn at another size: the callers lay their viewports out
// for a logical screen, and the viewports and line widths reach the system's
// GL scaled to the actual drawable. Linked by the offscreen tools only; the
// demo and the recording GL's tests never see it. Main thread only, like GL.
#pragma once

// A logical screen shown on an actual drawable of another size.
struct ScaledGlScale {
    int logicalWidth, logicalHeight;
    int actualWidth, actualHeight;
};

struct ScaledGlRect {
    int x, y, width, height;
};

// A viewport of the logical screen on the actual drawable. Each edge goes to
// the nearest actual pixel, halves up, so viewports sharing an edge still
// share it and the whole logical screen fills the whole drawable. A negative
// width or height is passed on as it is, for the GL to refuse.
ScaledGlRect ScaledGlMapViewport(const ScaledGlScale& scale, ScaledGlRect logical);
// A line width of the logical screen on the actual drawable.
float ScaledGlMapLineWidth(const ScaledGlScale& scale, float logical);

// Scales the calls from now on and sets the current context's line width to
// the scaled logical one; a GL context must be current. False when the system's glViewport or
// glLineWidth cannot be found behind ours.
bool ScaledGlSetScale(const ScaledGlScale& scale);
