// A file system module that gives no "VFileSystem009": what an engine's
// module of another version looks like to the library.
#if defined(_WIN32)
#define HX_TEST_EXPORT __declspec(dllexport)
#else
#define HX_TEST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" HX_TEST_EXPORT void* CreateInterface(const char*, int* returnCode) {
    if (returnCode) *returnCode = 1;
    return nullptr;
}
