// The web page's test entry. Main thread.
#pragma once

// Draws scene `scene` `frames` times from the demo's start state with the
// lighting the schedule gives it, as talus-frame does, keeps the canvas and
// tells the page it is done. 1 (with a message on the page) for a bad request.
int WebDrawTestFrames(int scene, int frames);
