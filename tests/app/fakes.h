// Test doubles for the subsystems the shell calls, so shell tests run alone:
// fake_visuals.cpp stands in for textures and scenes, fake_audio.cpp for the
// player and the sound output.
#pragma once
#include <cstdint>
#include <vector>

struct FakeFrame {
    int scene;
    float angleX, angleY, angleZ;
    int32_t countdown;
    uint32_t order;  // the song's order when the frame was drawn
    bool lit;        // GL_LIGHTING at the time
};

struct FakeSubsystems {
    uint16_t position;  // what MxmGetPosition returns
    std::vector<FakeFrame> frames;
    int startCalls, stopCalls, openCalls, closeCalls;
    uint32_t startOrder;
};

extern FakeSubsystems g_fake;
void FakeReset();
