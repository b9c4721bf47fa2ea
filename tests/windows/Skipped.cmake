# The test cases of the shared suites that do not run in the Windows tree
# (under wine), by program, with the reason. Everything else in the folders
# tests/CMakeLists.txt lists for Windows runs there.

# Windows file names ignore letter case: the two paths name one file.
set(HX_WINDOWS_SKIPPED_sound_clip_cache_test SoundClipCache.PathsDifferingInLetterCaseAreTwoEntries)

# The DLL pins itself until the process ends (src/module/DllMain.cpp): an
# unload leaves it loaded, so a reload finds the same module with its state,
# and its threads and device stay. What an unload must free and stop is
# checked on both Linux targets.
set(HX_WINDOWS_SKIPPED_overlay_module_test OverlayModule.UnloadReleasesQueuedItemsAndReloadStartsEmpty)
set(HX_WINDOWS_SKIPPED_reliability_unload_test Unload.RepeatedLoadUseUnloadLeavesNoThreadAndNoGrowth)
