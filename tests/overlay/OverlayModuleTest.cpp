// The overlay as a game uses it: obtained from the built module through
// CreateInterface("DebugOverlayV001"), initialised and drawn in the game's
// GL context, with the GLEW result on the host console.
#include <GL/gl.h>

#include "GameModule.h"
#include "HostSimulator.h"
#include "OverlayTestSupport.h"
#include "support/TestPaths.h"

namespace {

class OverlayModule : public overlaytest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        host.Reset();
        ASSERT_EQ(module.Load(hxtest::ModulePath()), "");
        module.ConnectClient();
        overlay = static_cast<IDebugOverlay*>(module.Factory()("DebugOverlayV001", nullptr));
        ASSERT_NE(overlay, nullptr);
    }
    size_t DrawnVertexCount() {
        return hxtest::FeedbackVertices(hxtest::CaptureFeedback([&] { overlay->Draw(); })).size();
    }

    hxsim::HostSimulator& host = hxsim::HostSimulator::Get();
    hxsim::GameModule module;
    IDebugOverlay* overlay = nullptr;
};

constexpr Vector3 kZero{0, 0, 0};

TEST_F(OverlayModule, InitReportsGlewAndOpensAdding) {
    overlay->AddBox(kZero, {-1, -1, -1}, {1, 1, 1}, kZero, 255, 0, 0, 255, 5.0f, false);
    EXPECT_EQ(DrawnVertexCount(), 0u) << "added before Init";

    overlay->Init();
    EXPECT_TRUE(host.Printed("glewInit() err = 0\n")) << host.AllPrints();
    EXPECT_EQ(host.Prints().size(), 3u) << host.AllPrints();  // two connect messages, then GLEW's

    overlay->AddBox(kZero, {-1, -1, -1}, {1, 1, 1}, kZero, 255, 0, 0, 255, 5.0f, false);
    EXPECT_EQ(DrawnVertexCount(), 36u);
    EXPECT_EQ(DrawnVertexCount(), 36u) << "lives for 5 seconds";
    overlay->Clear();
    EXPECT_EQ(DrawnVertexCount(), 0u);
}

TEST_F(OverlayModule, EveryModuleSharesTheOneOverlay) {
    overlay->Init();
    // Another game module of the process asks for the same version name.
    auto* second = static_cast<IDebugOverlay*>(module.Factory()("DebugOverlayV001", nullptr));
    ASSERT_EQ(second, overlay);
    second->AddLine(kZero, {1, 1, 1}, 255, 255, 255, 255, 0.0f);
    EXPECT_EQ(DrawnVertexCount(), 2u);
}

TEST_F(OverlayModule, FailedGlewStillLeavesTheOverlayReady) {
    // No context current: GLEW cannot read a GL version and reports it.
    gl.ReleaseCurrent();
    overlay->Init();
    ASSERT_TRUE(gl.MakeCurrent());
    ASSERT_EQ(host.Prints().size(), 3u) << host.AllPrints();
    EXPECT_NE(host.Prints().back(), "glewInit() err = 0\n");
    EXPECT_EQ(host.Prints().back().rfind("glewInit() err = ", 0), 0u) << host.Prints().back();
    overlay->AddLine(kZero, {1, 1, 1}, 255, 255, 255, 255, 0.0f);
    EXPECT_EQ(DrawnVertexCount(), 2u);
}

TEST_F(OverlayModule, UnloadReleasesQueuedItemsAndReloadStartsEmpty) {
    overlay->Init();
    for (int i = 0; i < 100; ++i)
        overlay->AddSphere(kZero, 1, 4, 2, 0, 255, 0, 255, 60.0f, i % 2 == 0);
    module.Unload();  // the items are released at unload (LeakSanitizer checks)

    ASSERT_EQ(module.Load(hxtest::ModulePath()), "");
    module.ConnectClient();
    overlay = module.Overlay();
    EXPECT_EQ(DrawnVertexCount(), 0u);
    overlay->AddLine(kZero, {1, 1, 1}, 255, 255, 255, 255, 0.0f);
    EXPECT_EQ(DrawnVertexCount(), 0u) << "a fresh overlay needs Init again";
}

}  // namespace
