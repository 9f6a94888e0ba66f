// The web page's test entry. Main thread.
#pragma once

// Steps scene `scene` from the demo's start state with the lighting the
// schedule gives it, as talus-frame does, to the last of `counts` (rising
// frame counts); the frames at those counts are drawn and their pixels kept
// in window.talusFrames[count], and the canvas keeps the last. Tells the page
// it is done. 1 (with a message on the page) for a bad request.
int WebDrawTestFrames(int scene, const int* counts, int countCount);
