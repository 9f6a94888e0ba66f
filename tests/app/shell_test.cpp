// The shell driven end to end through the headless backend and the recording GL:
// start-up, the main loop's passes, the keys, the failure paths and shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "headless.h"
#include "recgl.h"
#include "scenes/scenes.h"
#include "tests/app/fakes.h"

namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        RecGlReset();
        FakeReset();
        std::memset(g_keys, 0, sizeof g_keys);
        g_frameDue = 1;
        g_scene = 2;
        g_hdc = nullptr;
        g_hglrc = nullptr;
    }

    // Runs WinMain with a hook called at the start of every loop pass. A run
    // that outlives 10000 passes is stopped with Escape and reported.
    int Run(std::function<void(int)> hook)
    {
        HeadlessSetPassHook([hook](int pass) {
            if (pass == 10000) {
                ADD_FAILURE() << "the main loop did not end";
                HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
            }
            if (hook) hook(pass);
        });
        static int instance;
        return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, nullptr, SW_SHOW);
    }

    static int Count(const char* call)
    {
        const auto& calls = HeadlessGetLog().calls;
        return static_cast<int>(std::count(calls.begin(), calls.end(), std::string(call)));
    }

    // True when `expected` appears in the call log in this order (other calls may come between).
    static bool InOrder(const std::vector<std::string>& expected)
    {
        const auto& calls = HeadlessGetLog().calls;
        size_t at = 0;
        for (const std::string& c : calls)
            if (at < expected.size() && c == expected[at]) ++at;
        return at == expected.size();
    }
};

TEST_F(Shell, StartsUpRunsAndShutsDownOnEscape)
{
    int result = Run([](int pass) {
        if (pass == 0) HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(InOrder({"RegisterClassA", "CreateWindowExA", "GetDC", "ChoosePixelFormat", "SetPixelFormat",
                         "wglCreateContext", "wglMakeCurrent", "TexBuildTextures", "ChangeDisplaySettingsA",
                         "ShowWindow", "SetFocus", "wglMakeCurrent", "MeshComputeNormals", "ShowCursor", "SndOpen",
                         "MxmStart", "SwapBuffers", "MxmStop", "SndClose", "ShowCursor", "ChangeDisplaySettingsA",
                         "wglMakeCurrent", "wglDeleteContext", "ReleaseDC"}));
    const HeadlessLog& log = HeadlessGetLog();
    ASSERT_EQ(log.displayChanges.size(), 2u);
    EXPECT_FALSE(log.displayChanges[0].restore);
    EXPECT_EQ(log.displayChanges[0].width, 640u);
    EXPECT_EQ(log.displayChanges[0].height, 480u);
    EXPECT_EQ(log.displayChanges[0].fields, DM_PELSWIDTH | DM_PELSHEIGHT);
    EXPECT_EQ(log.displayChanges[0].flags, CDS_FULLSCREEN);
    EXPECT_TRUE(log.displayChanges[1].restore);
    EXPECT_EQ(log.cursorCount, 0);  // hidden for the run, shown again at the end
    EXPECT_EQ(log.contextsCreated, 1);
    EXPECT_EQ(log.contextsDeleted, 1);
    EXPECT_EQ(log.dcsReleased, 1);
    EXPECT_TRUE(log.messageBoxes.empty());
    EXPECT_EQ(g_fake.startOrder, 0u);
    EXPECT_EQ(g_fake.stopCalls, 1);
    EXPECT_EQ(g_fake.closeCalls, 1);
    // Pass 0 handles the key; pass 1 draws its due frame before it sees Escape.
    ASSERT_EQ(g_fake.frames.size(), 1u);
    EXPECT_EQ(g_fake.frames[0].scene, 2);
    EXPECT_EQ(log.swaps, 1);
}

TEST_F(Shell, GlStateAfterStartUp)
{
    Run([](int pass) {
        if (pass == 0) HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
    });
    const std::vector<RecGlCall>& calls = RecGlCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_STREQ(calls[0].name, "TexBuildTextures");  // the textures come before any GL state
    const RecGlState& s = RecGlGetState();
    EXPECT_EQ(s.clearColor[0], 0.2f);
    EXPECT_EQ(s.clearColor[1], 0.0f);
    EXPECT_EQ(s.clearColor[2], 0.2f);
    EXPECT_EQ(s.clearColor[3], 1.0f);
    EXPECT_EQ(s.enabled.count(GL_BLEND), 0u);
    EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(s.enabled.count(GL_DEPTH_TEST), 1u);
    EXPECT_EQ(s.depthFunc, static_cast<GLenum>(GL_LESS));
    EXPECT_EQ(s.clearDepth, 1.0);
    EXPECT_EQ(s.shadeModel, static_cast<GLenum>(GL_SMOOTH));
    EXPECT_EQ(s.enabled.count(GL_TEXTURE_2D), 1u);
    EXPECT_EQ(s.enabled.count(GL_LIGHTING), 0u);
    EXPECT_EQ(s.enabled.count(GL_LIGHT1), 1u);
    const GLfloat white[4] = {1, 1, 1, 1}, position[4] = {0, 0, -3, 1};
    EXPECT_EQ(std::memcmp(s.light1Ambient, white, sizeof white), 0);
    EXPECT_EQ(std::memcmp(s.light1Diffuse, white, sizeof white), 0);
    EXPECT_EQ(std::memcmp(s.light1Position, position, sizeof position), 0);
    EXPECT_EQ(std::memcmp(s.color, white, sizeof white), 0);
    EXPECT_EQ(s.matrixMode, static_cast<GLenum>(GL_MODELVIEW));
    // The size message, not the initialisation, sets the viewport.
    std::vector<RecGlCall> viewports = RecGlCallsNamed("glViewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(std::vector<double>(viewports[0].args, viewports[0].args + 4), (std::vector<double>{0, 0, 640, 480}));
    for (const RecGlCall& p : RecGlCallsNamed("gluPerspective"))
        EXPECT_EQ(std::vector<double>(p.args, p.args + 4), (std::vector<double>{45.0, 640.0 / 480.0, 0.1, 100.0}));
}

TEST_F(Shell, ResizeToZeroHeightUsesOnePixel)
{
    AppResize(640, 0);
    std::vector<RecGlCall> viewports = RecGlCallsNamed("glViewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0].args[3], 1.0);
    std::vector<RecGlCall> perspective = RecGlCallsNamed("gluPerspective");
    ASSERT_EQ(perspective.size(), 1u);
    EXPECT_EQ(perspective[0].args[1], 640.0);
    EXPECT_EQ(RecGlGetState().matrixMode, static_cast<GLenum>(GL_MODELVIEW));
}

// Each parameterised case carries its own name, so the test list stays the
// same from build to build.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

struct CreationFailure {
    const char* name;
    HeadlessFailure failure;
    const char* text;
    int contextsCreated;
};

class ShellCreationFailure : public Shell, public ::testing::WithParamInterface<CreationFailure> {};

TEST_P(ShellCreationFailure, ShowsOneBoxDrawsNothingAndReturnsOne)
{
    HeadlessFail(GetParam().failure);
    int result = Run(nullptr);
    EXPECT_EQ(result, 1);
    const HeadlessLog& log = HeadlessGetLog();
    ASSERT_EQ(log.messageBoxes.size(), 1u);
    EXPECT_EQ(log.messageBoxes[0].text, GetParam().text);
    EXPECT_EQ(log.messageBoxes[0].caption, "Error");
    EXPECT_EQ(log.messageBoxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(log.contextsCreated, GetParam().contextsCreated);
    EXPECT_EQ(log.timersSet, 0);
    EXPECT_EQ(Count("TexBuildTextures"), 0);
    EXPECT_TRUE(g_fake.frames.empty());
    EXPECT_EQ(log.swaps, 0);
    // The rest of start-up still ran; the quit ends the loop without shutdown.
    EXPECT_TRUE(log.windowShown);
    EXPECT_TRUE(InOrder({"MeshComputeNormals", "ShowCursor", "SndOpen", "MxmStart"}));
    EXPECT_EQ(g_fake.stopCalls, 0);
    EXPECT_EQ(g_fake.closeCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ShellCreationFailure,
    ::testing::Values(
        CreationFailure{"ChoosePixelFormat", HEADLESS_FAIL_CHOOSE_PIXEL_FORMAT, "Can't Find A Suitable PixelFormat.", 0},
        CreationFailure{"SetPixelFormat", HEADLESS_FAIL_SET_PIXEL_FORMAT, "Can't Set The PixelFormat.", 0},
        CreationFailure{"CreateContext", HEADLESS_FAIL_CREATE_CONTEXT, "Can't Create A GL Rendering Context.", 0},
        CreationFailure{"MakeCurrent", HEADLESS_FAIL_MAKE_CURRENT, "Can't activate GLRC.", 1}),
    CaseName<CreationFailure>);

struct WindowFailure {
    const char* name;
    HeadlessFailure failure;
    const char* text;
};

class ShellWindowFailure : public Shell, public ::testing::WithParamInterface<WindowFailure> {};

TEST_P(ShellWindowFailure, ShowsOneBoxAndReturnsOneBeforeStartUp)
{
    HeadlessFail(GetParam().failure);
    int passes = 0;
    EXPECT_EQ(Run([&](int) { ++passes; }), 1);
    EXPECT_EQ(passes, 0);
    const HeadlessLog& log = HeadlessGetLog();
    ASSERT_EQ(log.messageBoxes.size(), 1u);
    EXPECT_EQ(log.messageBoxes[0].text, GetParam().text);
    EXPECT_EQ(log.messageBoxes[0].caption, "Error");
    EXPECT_EQ(Count("MeshComputeNormals"), 0);
    EXPECT_EQ(Count("SndOpen"), 0);
    EXPECT_TRUE(log.displayChanges.empty());
}

INSTANTIATE_TEST_SUITE_P(EachStep, ShellWindowFailure,
                         ::testing::Values(WindowFailure{"RegisterClass", HEADLESS_FAIL_REGISTER_CLASS,
                                                         "Failed To Register The Window Class."},
                                           WindowFailure{"CreateWindow", HEADLESS_FAIL_CREATE_WINDOW,
                                                         "Window Creation Error."}),
                         CaseName<WindowFailure>);

TEST_F(Shell, HandlesOneMessagePerPass)
{
    std::vector<std::vector<int>> keysSeen;  // g_keys A, B, C and the frame count at each pass
    Run([&](int pass) {
        keysSeen.push_back({g_keys['A'], g_keys['B'], g_keys['C'], static_cast<int>(g_fake.frames.size())});
        if (pass == 0) {
            HeadlessPost(WM_KEYDOWN, 'A');
            HeadlessPost(WM_KEYDOWN, 'B');
            HeadlessPost(WM_KEYDOWN, 'C');
        }
        if (pass == 4) HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
    });
    std::vector<std::vector<int>> expected = {
        {0, 0, 0, 0},  // pass 0: three keys queued
        {1, 0, 0, 0},  // one per pass, and no frame while any waits
        {1, 1, 0, 0},
        {1, 1, 1, 0},
        {1, 1, 1, 1},  // pass 3 found the queue empty and drew the first frame
        {1, 1, 1, 1},
    };
    EXPECT_EQ(keysSeen, expected);
    EXPECT_EQ(g_fake.frames.size(), 1u);  // no timer tick since: the Escape pass draws nothing
}

TEST_F(Shell, FramesFollowTheTimerAndNeverWhileMessagesWait)
{
    std::vector<int> framesAtPass;
    Run([&](int pass) {
        framesAtPass.push_back(static_cast<int>(g_fake.frames.size()));
        switch (pass) {
        case 2:
            HeadlessAdvanceMs(16);  // one tick
            break;
        case 5:
            HeadlessAdvanceMs(48);  // three periods: still one timer message
            HeadlessPost(WM_KEYDOWN, 'A');
            HeadlessPost(WM_KEYUP, 'A');
            break;
        case 11:
            HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
            break;
        }
    });
    // clang-format off
    std::vector<int> expected = {
        0,           // pass 0 draws at once: the flag starts set
        1,           // pass 1: no tick yet
        1,           // pass 2 handles the timer message
        1,           // pass 3 draws
        2,
        2, 2, 2,     // passes 5-7: key down, key up, then the one timer message for three periods
        2,           // pass 8 draws
        3, 3,
        3, 3,        // pass 11 handles Escape; pass 12 has no frame due and ends
    };
    // clang-format on
    EXPECT_EQ(framesAtPass, expected);
    EXPECT_EQ(HeadlessGetLog().swaps, 3);
}

struct ResetKeyCase {
    const char* name;
    int key;
    int32_t countdownAfter;
};

class ShellResetKey : public Shell, public ::testing::WithParamInterface<ResetKeyCase> {};

TEST_P(ShellResetKey, HeldKeyResetsOnEveryPass)
{
    g_angleX = 10.0f;
    g_angleY = 20.0f;
    g_angleZ = 30.0f;
    g_countdown = 5;
    const int key = GetParam().key;
    Run([&](int pass) {
        if (pass == 0) HeadlessPost(WM_KEYDOWN, key);
        if (pass >= 1 && pass <= 4) g_frameDue = 1;  // a tick's worth of frames, without timer messages
        if (pass == 4) HeadlessPost(WM_KEYUP, key);
        if (pass == 6 || pass == 7) g_frameDue = 1;
        if (pass == 7) HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
    });
    const int32_t c = GetParam().countdownAfter;
    std::vector<FakeFrame>& f = g_fake.frames;
    ASSERT_EQ(f.size(), 6u);
    // The first frame after the key-down still shows the old state; the reset
    // follows the draw.
    EXPECT_EQ(f[0].angleX, 10.0f);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(f[i].angleX, 0.0f) << "frame " << i;
        EXPECT_EQ(f[i].angleY, 0.0f) << "frame " << i;
        EXPECT_EQ(f[i].angleZ, 0.0f) << "frame " << i;
        EXPECT_EQ(f[i].countdown, c) << "frame " << i;
    }
    // Pass 4 handles the key-up; frame 3 still shows the last reset, then the angles run again.
    EXPECT_EQ(f[4].angleX, 1.8f);
    EXPECT_EQ(f[5].angleX, 3.6f);
}

INSTANTIATE_TEST_SUITE_P(EachKey, ShellResetKey,
                         ::testing::Values(ResetKeyCase{"Key2", '2', 50}, ResetKeyCase{"Key3", '3', 70},
                                           ResetKeyCase{"Key4", '4', 3},
                                           ResetKeyCase{"Key5", '5', 5},  // the countdown is left as it was
                                           ResetKeyCase{"Key6", '6', 3}),
                         CaseName<ResetKeyCase>);

TEST_F(Shell, KeyTableFollowsDownAndUpButNotSystemKeys)
{
    std::vector<std::vector<int>> seen;
    Run([&](int pass) {
        seen.push_back({g_keys['A'], g_keys['B']});
        if (pass == 0) {
            HeadlessPost(WM_KEYDOWN, 'A');
            HeadlessPost(WM_KEYDOWN, 'A', LPARAM(1) << 30);  // auto-repeat
            HeadlessPost(WM_SYSKEYDOWN, 'B', LPARAM(1) << 29);
        }
        if (pass == 3) HeadlessPost(WM_KEYUP, 'A');
        if (pass == 5) HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
    });
    std::vector<std::vector<int>> expected = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(seen, expected);
}

struct CloseCase {
    const char* name;
    UINT message;
    WPARAM wParam;
};

class ShellClose : public Shell, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ShellClose, CloseRequestRunsTheHandlerOnceAndTheNextPassReturnsOne)
{
    int passes = 0;
    int result = Run([&](int pass) {
        passes = pass + 1;
        if (pass == 0) HeadlessPost(GetParam().message, GetParam().wParam, LPARAM(1) << 29);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(passes, 2);
    const HeadlessLog& log = HeadlessGetLog();
    ASSERT_EQ(log.displayChanges.size(), 2u);
    EXPECT_TRUE(log.displayChanges[1].restore);
    EXPECT_EQ(log.contextsDeleted, 1);
    EXPECT_EQ(log.dcsReleased, 1);
    EXPECT_FALSE(log.contextCurrent);
    // The song and the sound output end with the process.
    EXPECT_EQ(g_fake.stopCalls, 0);
    EXPECT_EQ(g_fake.closeCalls, 0);
    EXPECT_EQ(log.cursorCount, -1);
}

INSTANTIATE_TEST_SUITE_P(Requests, ShellClose,
                         ::testing::Values(CloseCase{"WindowManager", WM_CLOSE, 0},
                                           CloseCase{"AltF4", WM_SYSKEYDOWN, VK_F4}),
                         CaseName<CloseCase>);

TEST_F(Shell, LastOrderEndsTheDemoBeforeDrawing)
{
    int result = Run([](int pass) {
        if (pass == 0) g_fake.position = 36 << 8 | 63;
        if (pass == 1) g_fake.position = 37 << 8;
    });
    EXPECT_EQ(result, 0);
    // Pass 0 draws order 36's scene; pass 1 meets order 37 with no frame due.
    ASSERT_EQ(g_fake.frames.size(), 1u);
    EXPECT_EQ(g_fake.frames[0].scene, 11);
    EXPECT_EQ(g_fake.stopCalls, 1);
    EXPECT_EQ(g_fake.closeCalls, 1);
    EXPECT_TRUE(InOrder({"MxmStop", "SndClose", "ShowCursor", "ChangeDisplaySettingsA", "wglDeleteContext"}));
}

TEST_F(Shell, LastOrderWinsOverADueFrame)
{
    EXPECT_EQ(Run([](int pass) {
                  if (pass == 0) g_fake.position = 37 << 8;
              }),
              0);
    EXPECT_TRUE(g_fake.frames.empty());
    EXPECT_EQ(HeadlessGetLog().swaps, 0);
}

TEST_F(Shell, EachPassDrawsTheSceneOfTheCurrentOrder)
{
    Run([](int pass) {
        g_frameDue = 1;
        if (pass == 0) g_fake.position = 3 << 8;    // scene 7, lit
        if (pass == 1) g_fake.position = 19 << 8;   // scene 1
        if (pass == 2) g_fake.position = 200 << 8;  // no row: scene 1 stays
        if (pass == 3) HeadlessPost(WM_KEYDOWN, VK_ESCAPE);
    });
    ASSERT_GE(g_fake.frames.size(), 3u);
    EXPECT_EQ(g_fake.frames[0].scene, 7);
    EXPECT_EQ(g_fake.frames[1].scene, 1);
    EXPECT_EQ(g_fake.frames[2].scene, 1);
}

}  // namespace
