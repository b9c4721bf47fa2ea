// How long items live: the draw-once rule, expiry, adding before Init or
// while disabled, Clear, and the newest-first order. Time is stepped with a
// counter of the test's own in place of the platform's.
#include <GL/gl.h>

#include <cstdint>

#include "OverlayTestSupport.h"
#include "overlay/DebugOverlay.h"
#include "overlay/OverlayClock.h"

namespace {

// 1024 ticks a second: every tick count below is an exact number of seconds.
std::int64_t g_Ticks = 0;
std::int64_t TestCounter() { return g_Ticks; }
std::int64_t TestFrequency() { return 1024; }
std::int64_t Ticks(double seconds) { return static_cast<std::int64_t>(seconds * 1024); }

class OverlayLifetime : public overlaytest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        g_Ticks = 5000;  // the clock starts at its first reading, not at 0 ticks
        hx::OverlayClock::SetSource({TestCounter, TestFrequency});
    }
    void TearDown() override { hx::OverlayClock::ResetSource(); }

    // Items are lines tagged by the x of their start point.
    void AddTagged(hx::CDebugOverlay& target, int tag, float duration) {
        const float x = static_cast<float>(tag);
        target.AddLine({x, 0, 0}, {x, 1, 0}, 255, 255, 255, 255, duration);
    }
    void AddTagged(int tag, float duration) { AddTagged(overlay, tag, duration); }

    // Tags drawn by one Draw, in drawing order.
    std::vector<int> DrawnTags(hx::CDebugOverlay& target) {
        std::vector<int> tags;
        for (const auto& p : hxtest::CaptureFeedback([&] { target.Draw(); }))
            if (!p.vertices.empty()) tags.push_back(static_cast<int>(p.vertices[0].x));
        return tags;
    }
    std::vector<int> DrawnTags() { return DrawnTags(overlay); }

    void Advance(double seconds) { g_Ticks += Ticks(seconds); }

    hx::CDebugOverlay overlay;
};

using Tags = std::vector<int>;

TEST_F(OverlayLifetime, ShortItemsAreDrawnExactlyOnce) {
    overlay.Init();
    AddTagged(1, 0.0f);
    AddTagged(2, 0.1f);
    AddTagged(3, -1.0f);
    // However long the frame, they are drawn at the next Draw...
    Advance(2.0);
    EXPECT_EQ(DrawnTags(), (Tags{3, 2, 1}));
    // ... and only then.
    EXPECT_EQ(DrawnTags(), Tags{});
}

TEST_F(OverlayLifetime, LongerItemsAreDrawnUntilTheirExpiry) {
    overlay.Init();
    AddTagged(1, 0.25f);  // expires 0.25 s after the clock's first reading
    EXPECT_EQ(DrawnTags(), Tags{1});
    Advance(0.125);
    EXPECT_EQ(DrawnTags(), Tags{1});
    g_Ticks = 5000 + Ticks(0.25) - 1;  // one tick before expiry
    EXPECT_EQ(DrawnTags(), Tags{1});
    ++g_Ticks;  // at expiry: removed, not drawn
    EXPECT_EQ(DrawnTags(), Tags{});
    Advance(-1.0);  // removed for good, even if the clock went back
    EXPECT_EQ(DrawnTags(), Tags{});
}

TEST_F(OverlayLifetime, ItemExpiredBeforeTheNextDrawIsNeverDrawn) {
    overlay.Init();
    AddTagged(1, 0.25f);
    AddTagged(2, 1.0f);
    Advance(0.5);
    EXPECT_EQ(DrawnTags(), Tags{2});
    EXPECT_EQ(DrawnTags(), Tags{2});
    Advance(0.5);
    EXPECT_EQ(DrawnTags(), Tags{});
}

TEST_F(OverlayLifetime, RemovalKeepsTheRestLinkedInOrder) {
    overlay.Init();
    AddTagged(1, 5.0f);
    AddTagged(2, 0.0f);
    AddTagged(3, 5.0f);
    AddTagged(4, 0.0f);
    AddTagged(5, 1.0f);
    AddTagged(6, 0.0f);
    EXPECT_EQ(DrawnTags(), (Tags{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(DrawnTags(), (Tags{5, 3, 1}));
    Advance(2.0);
    EXPECT_EQ(DrawnTags(), (Tags{3, 1}));
    AddTagged(7, 0.0f);
    EXPECT_EQ(DrawnTags(), (Tags{7, 3, 1}));
}

TEST_F(OverlayLifetime, ExpiryCountsFromTheAddingTime) {
    overlay.Init();
    AddTagged(1, 1.0f);
    Advance(0.75);
    AddTagged(2, 1.0f);
    Advance(0.5);  // 1.25 s after the first, 0.5 s after the second
    EXPECT_EQ(DrawnTags(), Tags{2});
}

TEST_F(OverlayLifetime, AddsBeforeInitAreDropped) {
    hx::CDebugOverlay fresh;
    AddTagged(fresh, 1, 5.0f);
    AddTagged(fresh, 2, 0.0f);
    fresh.Init();
    EXPECT_EQ(DrawnTags(fresh), Tags{});
    AddTagged(fresh, 3, 0.0f);
    EXPECT_EQ(DrawnTags(fresh), Tags{3});
}

TEST_F(OverlayLifetime, DisabledAddingDropsNewItemsButKeepsQueuedOnes) {
    overlay.Init();
    AddTagged(1, 5.0f);
    overlay.SetAddingDisabled(true);
    AddTagged(2, 5.0f);
    AddTagged(3, 0.0f);
    EXPECT_EQ(DrawnTags(), Tags{1});
    overlay.SetAddingDisabled(false);
    AddTagged(4, 0.0f);
    EXPECT_EQ(DrawnTags(), (Tags{4, 1}));
}

TEST_F(OverlayLifetime, ClearRemovesEverythingUndrawn) {
    overlay.Init();
    AddTagged(1, 5.0f);
    AddTagged(2, 0.0f);
    overlay.Clear();
    EXPECT_EQ(DrawnTags(), Tags{});
    overlay.Clear();  // on an empty list too
    AddTagged(3, 5.0f);
    EXPECT_EQ(DrawnTags(), Tags{3});
}

TEST_F(OverlayLifetime, ClockStartsAtItsFirstReadingAndCountsSeconds) {
    g_Ticks = 123456;
    hx::OverlayClock::SetSource({TestCounter, TestFrequency});
    EXPECT_EQ(hx::OverlayClock::Now(), 0.0);
    g_Ticks += 1536;
    EXPECT_EQ(hx::OverlayClock::Now(), 1.5);
    hx::OverlayClock::ResetSource();  // the platform counter: monotonic seconds
    const double first = hx::OverlayClock::Now();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_GE(hx::OverlayClock::Now(), first);
}

}  // namespace
