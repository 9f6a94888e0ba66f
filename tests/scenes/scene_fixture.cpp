// The recording-GL fixture shared by the scene tests.
#include "tests/scenes/scene_fixture.h"

#include <cstdio>
#include <cstring>

#include "glapi.h"
#include "scenes/scenes.h"
#include "texgen/texgen.h"

void SceneTestReset()
{
    g_primSize = 0.0f;
    g_spinA = g_spinB = 0.0f;
    g_angleX = g_angleY = g_angleZ = 0.0f;
    g_countdown = 50;
    g_scene3Ready = 0;
    for (int k = 0; k < TEXTURE_COUNT; ++k) g_textureIds[k] = TEST_TEXTURE_BASE + k;
    RecGlReset();
    RecGlSetRecording(false);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glClearColor(0.2f, 0.0f, 0.2f, 1.0f);
    glViewport(0, 0, 640, 480);
    RecGlSetRecording(true);
}

namespace {

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Capability(double cap)
{
    switch (static_cast<GLenum>(cap)) {
    case GL_BLEND: return "blend";
    case GL_DEPTH_TEST: return "depth";
    case GL_TEXTURE_2D: return "texture";
    case GL_LIGHTING: return "lighting";
    default: return Number(cap);
    }
}

std::string Primitive(double mode)
{
    switch (static_cast<GLenum>(mode)) {
    case GL_QUADS: return "quads";
    case GL_TRIANGLES: return "triangles";
    case GL_LINES: return "lines";
    default: return Number(mode);
    }
}

std::string Axis(const RecGlCall& c)
{
    if (c.args[1] == 1.0 && c.args[2] == 0.0 && c.args[3] == 0.0) return "x";
    if (c.args[1] == 0.0 && c.args[2] == 1.0 && c.args[3] == 0.0) return "y";
    if (c.args[1] == 0.0 && c.args[2] == 0.0 && c.args[3] == 1.0) return "z";
    return Number(c.args[1]) + "," + Number(c.args[2]) + "," + Number(c.args[3]);
}

}  // namespace

std::vector<std::string> SceneTrace()
{
    std::vector<std::string> out;
    std::string lastBatch;
    int repeats = 0;
    auto flush = [&] {
        if (repeats == 0) return;
        out.push_back(repeats == 1 ? lastBatch : lastBatch + " x" + std::to_string(repeats));
        repeats = 0;
    };
    const auto& calls = RecGlCalls();
    for (size_t i = 0; i < calls.size(); ++i) {
        const RecGlCall& c = calls[i];
        const std::string name = c.name;
        if (name == "glBegin") {
            int vertices = 0;
            size_t j = i + 1;
            for (; j < calls.size() && std::strcmp(calls[j].name, "glEnd") != 0; ++j)
                if (std::strcmp(calls[j].name, "glVertex3f") == 0) ++vertices;
            const std::string batch = Primitive(c.args[0]) + ":" + std::to_string(vertices);
            if (repeats > 0 && batch != lastBatch) flush();
            lastBatch = batch;
            ++repeats;
            i = j;
            continue;
        }
        flush();
        if (name == "glClear")
            out.push_back(c.args[0] == double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) ? "clear"
                                                                                         : "clear " + Number(c.args[0]));
        else if (name == "glViewport")
            out.push_back("viewport " + Number(c.args[0]) + " " + Number(c.args[1]) + " " + Number(c.args[2]) + " " +
                          Number(c.args[3]));
        else if (name == "glLoadIdentity")
            out.push_back("identity");
        else if (name == "glEnable")
            out.push_back("+" + Capability(c.args[0]));
        else if (name == "glDisable")
            out.push_back("-" + Capability(c.args[0]));
        else if (name == "glTranslatef")
            out.push_back("translate " + Number(c.args[0]) + " " + Number(c.args[1]) + " " + Number(c.args[2]));
        else if (name == "glRotatef")
            out.push_back("rotate " + Number(c.args[0]) + " " + Axis(c));
        else if (name == "glBindTexture" && c.args[0] == GL_TEXTURE_2D)
            out.push_back("texture " + Number(c.args[1] - TEST_TEXTURE_BASE));
        else if (name == "glClearColor")
            out.push_back("clearColor " + Number(c.args[0]) + " " + Number(c.args[1]) + " " + Number(c.args[2]) + " " +
                          Number(c.args[3]));
        else
            out.push_back(name);
    }
    flush();
    return out;
}

std::vector<std::vector<double>> SceneBatchVertices(int n)
{
    std::vector<std::vector<double>> out;
    int batch = -1;
    bool inside = false;
    for (const RecGlCall& c : RecGlCalls()) {
        if (std::strcmp(c.name, "glBegin") == 0) {
            ++batch;
            inside = true;
        } else if (std::strcmp(c.name, "glEnd") == 0) {
            inside = false;
            if (batch == n) break;
        } else if (inside && batch == n && std::strcmp(c.name, "glVertex3f") == 0) {
            out.push_back({c.args[0], c.args[1], c.args[2]});
        }
    }
    return out;
}
