// Test doubles for the subsystems the shell calls, so shell tests run alone.
#pragma once
#include <cstdint>
#include <vector>

struct FakeFrame {
    int scene;
    float angleX, angleY, angleZ;
    int32_t countdown;
};

struct FakeSubsystems {
    uint16_t position;  // what MxmGetPosition returns
    std::vector<FakeFrame> frames;
    int startCalls, stopCalls, openCalls, closeCalls;
    uint32_t startOrder;
};

extern FakeSubsystems g_fake;
void FakeReset();
