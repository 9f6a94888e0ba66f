// Test doubles: the textures, the mesh and the scenes as the shell sees them.
// Each frame is recorded with the state it saw, and advances the angles.
#include "tests/app/fakes.h"

#include "headless.h"
#include "player/player.h"
#include "recgl.h"
#include "scenes/scenes.h"
#include "texgen/texgen.h"

FakeSubsystems g_fake;
uint32_t g_textureIds[10];

float g_primSize, g_spinA, g_spinB, g_angleX, g_angleY, g_angleZ;
int32_t g_countdown = 50;
int32_t g_scene3Ready;

void FakeReset()
{
    g_fake = FakeSubsystems{};
    g_angleX = g_angleY = g_angleZ = 0.0f;
    g_countdown = 50;
}

void TexBuildTextures()
{
    RecGlMark("TexBuildTextures");
    HeadlessNote("TexBuildTextures");
}

void MeshComputeNormals() { HeadlessNote("MeshComputeNormals"); }

namespace {
// A frame as the scenes draw it: it sees the shared state, then advances the angles.
void Draw(int scene)
{
    g_fake.frames.push_back({scene, g_angleX, g_angleY, g_angleZ, g_countdown,
                             static_cast<uint32_t>(MxmGetPosition() >> 8),
                             RecGlGetState().enabled.count(GL_LIGHTING) != 0});
    g_angleX += 1.8f;
    g_angleY += 1.8f;
    g_angleZ += 1.8f;
}
}  // namespace

void SceneDraw1() { Draw(1); }
void SceneDraw2() { Draw(2); }
void SceneDraw3() { Draw(3); }
void SceneDraw4() { Draw(4); }
void SceneDraw5() { Draw(5); }
void SceneDraw6() { Draw(6); }
void SceneDraw7() { Draw(7); }
void SceneDraw8() { Draw(8); }
void SceneDraw9() { Draw(9); }
void SceneDraw10() { Draw(10); }
void SceneDraw11() { Draw(11); }

