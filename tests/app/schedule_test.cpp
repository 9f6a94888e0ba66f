// The song-to-scene schedule over every order value.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/schedule.h"
#include "recgl.h"

namespace {

// Scene and lighting for orders 0..36, one entry per order.
// clang-format off
constexpr int SCENE_BY_ORDER[37] = {
    2, 2, 2,          // 0-2   title
    7, 7,             // 3-4
    8, 8,             // 5-6
    4, 4, 4, 4,       // 7-10
    9, 9, 9,          // 11-13 unlit
    9, 9, 9, 9,       // 14-17 lit
    3,                // 18
    1,                // 19
    8, 8,             // 20-21 unlit
    6, 6, 6, 6,       // 22-25
    10, 10, 10, 10,   // 26-29
    5, 5, 5, 5,       // 30-33
    11, 11, 11,       // 34-36
};
constexpr bool LIT_BY_ORDER[37] = {
    0, 0, 0,  1, 1,  1, 1,  0, 0, 0, 0,  0, 0, 0,  1, 1, 1, 1,  0,  0,  0, 0,
    1, 1, 1, 1,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0,
};
// clang-format on

bool Lit() { return RecGlGetState().enabled.count(GL_LIGHTING) != 0; }

TEST(Schedule, EveryPlayedOrderSetsItsSceneAndLighting)
{
    for (uint32_t order = 0; order < 37; ++order) {
        RecGlReset();
        // Start from the opposite lighting and a foreign scene, so both must change.
        if (!LIT_BY_ORDER[order]) glEnable(GL_LIGHTING);
        g_scene = 0;
        EXPECT_EQ(AppApplySchedule(order), APP_SCHEDULE_CONTINUE) << "order " << order;
        EXPECT_EQ(g_scene, SCENE_BY_ORDER[order]) << "order " << order;
        EXPECT_EQ(Lit(), LIT_BY_ORDER[order]) << "order " << order;
    }
}

TEST(Schedule, LastOrderEndsBeforeTouchingAnything)
{
    RecGlReset();
    g_scene = 5;
    EXPECT_EQ(AppApplySchedule(ORDER_END), APP_SCHEDULE_END);
    EXPECT_EQ(g_scene, 5);
    EXPECT_TRUE(RecGlCalls().empty());
}

TEST(Schedule, OrdersPastTheEndChangeNothing)
{
    for (uint32_t order = 38; order < 256; ++order) {
        RecGlReset();
        g_scene = 7;
        EXPECT_EQ(AppApplySchedule(order), APP_SCHEDULE_CONTINUE);
        EXPECT_EQ(g_scene, 7) << "order " << order;
        EXPECT_TRUE(RecGlCalls().empty()) << "order " << order;
    }
}

TEST(Schedule, RowsCoverOrdersZeroToThirtySixWithoutGapsOrOverlaps)
{
    uint32_t next = 0;
    for (const SceneScheduleRow& row : SCENE_SCHEDULE) {
        EXPECT_EQ(row.firstOrder, next);
        EXPECT_LE(row.firstOrder, row.lastOrder);
        EXPECT_GE(row.scene, 1);
        EXPECT_LE(row.scene, 11);
        next = row.lastOrder + 1u;
    }
    EXPECT_EQ(next, ORDER_END);
}

}  // namespace
