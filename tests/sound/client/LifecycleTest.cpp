// Init, Shutdown, HUD_Init and teardown, as the host sees them.
#include "ClientTestFixture.h"
#include "support/TestPaths.h"

namespace clienttest {
namespace {

using Lifecycle = ClientTest;

TEST_F(Lifecycle, ShutdownBeforeInitAndTheDoNothingSlotsTouchNothing) {
    host.ClearPrints();
    client->Shutdown();
    client->PrecacheSoundEvent();
    client->RegisterMessages();
    EXPECT_FALSE(impl->Initialised());
    EXPECT_TRUE(host.AllPrints().empty());
    EXPECT_EQ(host.ConVarLookups(), 0);
    EXPECT_EQ(host.EventHookCount(), 0);
    EXPECT_TRUE(host.RegisteredMessages().empty());
    EXPECT_TRUE(host.PrecachedEvents().empty());
}

TEST_F(Lifecycle, InitTwiceFetchesTheVariablesTwiceButHooksOnce) {
    client->Init();
    EXPECT_TRUE(impl->Initialised());
    EXPECT_EQ(host.ConVarLookups(), 2);
    EXPECT_EQ(host.EventHookCount(), 1);
    EXPECT_TRUE(host.HasEventHook("scripts/sounds.txt"));
    client->Init();
    EXPECT_EQ(host.ConVarLookups(), 4);
    EXPECT_EQ(host.EventHookCount(), 1);
    // Init hooks the event only. The messages and the voice pool wait for HUD_Init.
    EXPECT_EQ(host.MessageHookCount(), 0);
    EXPECT_EQ(impl->Voices().Size(), 0);
}

TEST_F(Lifecycle, HudInitOnAFreshObject) {
    host.ClearPrints();
    client->HUD_Init();
    // Has to be fatal, since the next line reads the first element.
    ASSERT_FALSE(host.Prints().empty());
    EXPECT_EQ(host.Prints()[0], "CSoundSystemClient::HUD_Init");
    EXPECT_EQ(host.MessageHookCount(), 4);
    for (const char* name : {"PlaySS", "StopSS", "PlayMus", "StopMus"}) EXPECT_TRUE(host.HasMessageHook(name)) << name;
    EXPECT_EQ(host.EventHookCount(), 1);
    EXPECT_EQ(host.ConVarLookups(), 2);
    EXPECT_TRUE(impl->Initialised());
    ASSERT_EQ(impl->Voices().Size(), 240);
    EXPECT_EQ(PlayingVoiceCount(), 0);
    for (int slot = 0; slot < 240; ++slot) EXPECT_EQ(VoiceAt(slot).Buffer(), nullptr);
    EXPECT_TRUE(impl->Definitions().empty());
    ASSERT_NE(impl->MusicTrack(0).player, nullptr);
    ASSERT_NE(impl->MusicTrack(1).player, nullptr);
    EXPECT_NE(impl->MusicTrack(0).player, impl->MusicTrack(1).player);
    EXPECT_EQ(impl->VoiceCursor(), 0);

    // A second HUD_Init hooks everything again.
    client->HUD_Init();
    // The host counts hook calls, not distinct names, so the four messages add up to 8. The event
    // is hooked again too, unlike after a second bare Init, which adds none.
    EXPECT_EQ(host.MessageHookCount(), 8);
    EXPECT_EQ(host.EventHookCount(), 2);
    EXPECT_EQ(impl->Voices().Size(), 240);
}

TEST_F(Lifecycle, HudInitWhilePlayingStopsEverythingAndDropsDefinitions) {
    ASSERT_TRUE(MakeAudio("sound/music/theme.wav"));
    client->HUD_Init();
    // Looping keeps the voices from ending by themselves, so the silence after the second HUD_Init
    // can only come from that call.
    DefineMono(0, "engine").playlooped = true;
    host.SetEntity(5, 0, 0, 0);
    // Repeated starts of one definition on one entity do not replace each other: each takes a
    // voice of its own.
    for (int i = 0; i < 3; ++i) client->PlaySoundByIndex(0, 0, 0, 0, 5, false);
    client->PlayMusic("theme", true);
    ASSERT_TRUE(impl->MusicTrack(0).player->IsPlaying());
    ASSERT_EQ(PlayingVoiceCount(), 3);
    VoiceAt(239).SetVolume(12);  // fresh voices replace it

    client->HUD_Init();
    EXPECT_EQ(PlayingVoiceCount(), 0);
    EXPECT_FLOAT_EQ(Source(239).gain, 1.0f);
    EXPECT_TRUE(impl->Definitions().empty());
    EXPECT_EQ(impl->MusicTrack(0).player->Status(), hx::audio::PlayStatus::Stopped);
    EXPECT_EQ(impl->MusicTrack(0).goalVolume, 0.0f);
    EXPECT_EQ(impl->PlayingVoices().size(), 3u) << "entries outlive their voices until the next pass";

    impl->UpdateAttachedVoices();  // same host time as the starts: kept for this frame
    EXPECT_EQ(impl->PlayingVoices().size(), 3u);
    // An entry is spared while the host clock still shows its start time, even if its voice is
    // silent. The clock has to move before the pass drops the three entries.
    host.AdvanceTime(0.1f);
    impl->UpdateAttachedVoices();
    EXPECT_TRUE(impl->PlayingVoices().empty());
}

TEST_F(Lifecycle, ShutdownKeepsVoicesAndPlayersButDropsDefinitions) {
    ASSERT_TRUE(MakeAudio("sound/music/theme.wav"));
    client->HUD_Init();
    DefineMono(0, "hum");
    host.SetEntity(5, 0, 0, 0);
    client->PlaySoundByIndex(0, 0, 0, 0, 5, false);
    client->PlayMusic("theme", false);
    // Sets fade to 2 and the goal to 0 before Shutdown, which then stops the player at once but
    // does not reset the fade to 0.
    client->StopMusic();  // fading out: Shutdown leaves the fade as it is
    client->Shutdown();
    EXPECT_FALSE(impl->Initialised());
    EXPECT_TRUE(impl->Definitions().empty());
    EXPECT_EQ(PlayingVoiceCount(), 0) << "a voice whose clip is destroyed stops";
    EXPECT_EQ(impl->Voices().Size(), 240);
    EXPECT_EQ(impl->PlayingVoices().size(), 1u);
    EXPECT_EQ(impl->MusicTrack(0).player->Status(), hx::audio::PlayStatus::Stopped);
    EXPECT_EQ(impl->MusicTrack(0).goalVolume, 0.0f);
    EXPECT_EQ(impl->MusicTrack(0).fade, 2);

    // Shut down, Update keeps the view and does no audio work.
    const hx::audio::AudioVector before = hx::audio::ReadListener().position;
    // The origin differs from the listener position read above, so audio work here would show up
    // as a changed x. The view origin and local entity are still recorded.
    client->Update(100, 200, 300, 1, 0, 0, 0, 0, 0, 4);
    EXPECT_EQ(impl->ListenerOrigin()[1], 200.0f);
    EXPECT_EQ(impl->LocalEntity(), 4);
    EXPECT_EQ(hx::audio::ReadListener().position.x, before.x);
    // Moving the clock takes away the entry's start-time protection, so its survival shows that
    // the pass did not run at all.
    host.AdvanceTime(1.0f);
    impl->UpdateAttachedVoices();
    EXPECT_EQ(impl->PlayingVoices().size(), 1u) << "the pass does nothing while shut down";

    // Init after Shutdown runs in full again.
    int hooks = host.EventHookCount();
    // A repeated Init normally adds no hook; after Shutdown it counts as a first one and hooks the
    // event again.
    client->Init();
    EXPECT_EQ(host.EventHookCount(), hooks + 1);
}

TEST_F(Lifecycle, UnloadWithoutHudInitAndWhilePlaying) {
    client->Init();
    module.Unload();  // no players were ever made
    ASSERT_EQ(module.Load(ClientModulePath()), "");
    module.ConnectClient();
    // Unload destroyed the object behind both pointers, so they must be fetched again before any
    // helper uses impl.
    client = module.Client();
    impl = static_cast<hx::CSoundSystemClient*>(client);
    client->HUD_Init();
    DefineMono(0, "hum");
    client->PlaySoundByIndex(0, 0, 0, 0, 0, false);
    EXPECT_EQ(PlayingVoiceCount(), 1);
    // Unloads with a voice still playing, so teardown has to cope with live audio. From here
    // client and impl dangle, and TearDown stops a session whose module is already gone.
    module.Unload();
}

}  // namespace
}  // namespace clienttest
