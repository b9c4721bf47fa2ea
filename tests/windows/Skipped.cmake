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
    ClipLoading.AReloadOfFilesThatFailedStartsNoWorker
    # Windows file names ignore letter case: the two paths name one file.
    SoundClipCache.PathsDifferingInLetterCaseAreTwoEntries)
