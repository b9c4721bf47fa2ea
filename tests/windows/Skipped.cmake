# The test cases of the shared suites that do not run in the Windows tree
# (under wine), by program, with the reason. Everything else in the folders
# tests/CMakeLists.txt lists for Windows runs there.

# Clips in FLAC or Ogg Vorbis: the test tone maker encodes them with the Linux
# programs flac and oggenc, which cannot run inside wine.
set(HX_WINDOWS_SKIPPED_sound_definition_test
    SoundDefinitions.ClipGroups SoundDefinitions.FilesTheAudioLibraryCannotReadFail)
set(HX_WINDOWS_SKIPPED_sound_clip_cache_test
    SoundClipCache.AHeaderClaimingFewerSamplesThanTheFileHoldsLoadsTheClaimedOnes
    ClipLoading.DecodingAheadOnWorkersLoadsExactlyWhatOneThreadLoads
    # Windows file names ignore letter case: the two paths name one file.
    SoundClipCache.PathsDifferingInLetterCaseAreTwoEntries)

# Under wine, when several of these run at once, a process of this program
# sometimes dies of a segmentation fault in wine's own exit path after all its
# cases have passed: every case loads the DLL and the client's clips, so the
# audio device is torn down at ExitProcess. Left out until that exit is
# understood; the numbering and reloading are still checked on both Linux
# targets, and the MSVC-layout caller loads scripts on both sides of the DLL.
set(HX_WINDOWS_SKIPPED_sound_script_numbering_test "*")
