// Proves that the sanitizer run can fail: each kind of fault the run is meant
// to catch is made on purpose in a child process, which must die with the
// sanitizer's report. And a GL context made, drawn with and dropped leaves no
// report: without the driver pinned (sanitizers/KeepGLDriverLoaded.cpp) Mesa's
// state shows up as a leak in an unknown module that no suppression can name.
// Outside the sanitizer build the checks are skipped.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define HX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_TEST_ASAN 1
#endif
#endif

#ifdef HX_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#ifdef HX_TEST_ASAN
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
void __lsan_do_leak_check() {}
#endif

volatile int g_sink;

// The block is lost on a thread of its own, joined before the check: the leak
// check scans only live threads, so no copy of the pointer can survive in a
// stack slot, a register or a fake frame of detect_stack_use_after_return.
// Lost on the checking thread itself, the proof held only where the compiler's
// frame layout happened to overwrite every copy (on i386 one often survived).
[[gnu::noinline]] void LoseABlockOnAThreadOfItsOwn() {
    std::thread([] {
        void* volatile lost = std::malloc(4096);
        std::memset(lost, 1, 4096);
        lost = nullptr;
    }).join();
}

void LeakAndCheck() {
    LoseABlockOnAThreadOfItsOwn();
    __lsan_do_leak_check();
    std::exit(0);
}

void OverflowHeap() {
    char* volatile block = static_cast<char*>(std::malloc(16));
    block[16] = 1;
    g_sink = block[0];
    std::free(block);
    std::exit(0);
}

void OverflowSignedInt() {
    volatile int big = INT_MAX;
    g_sink = big + 1;
    std::exit(0);
}

// A GLX context made current, drawn with and destroyed on a thread of its own
// (as for the lost block, so that no stack left behind hides what GL kept),
// then the leak check.
[[gnu::noinline]] void UseGL() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) std::exit(3);
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) std::exit(4);
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    Window window = XCreateWindow(display, root, 0, 0, 64, 64, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap, &windowAttributes);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    glXMakeCurrent(display, window, context);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(0, 1, 0);
    glEnd();
    glFinish();
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFreeColormap(display, windowAttributes.colormap);
    XFree(visual);
    XCloseDisplay(display);
}

void UseGLAndCheck() {
    std::thread(UseGL).join();
    __lsan_do_leak_check();
    std::exit(0);
}

class SanitizerSelfCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kSanitized) GTEST_SKIP() << "not a sanitizer build";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(SanitizerSelfCheck, ALostBlockFailsTheRun) {
    auto failed = [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(LeakAndCheck(), failed, "detected memory leaks");
}

TEST_F(SanitizerSelfCheck, AHeapOverflowFailsTheRun) {
    EXPECT_DEATH(OverflowHeap(), "heap-buffer-overflow");
}

TEST_F(SanitizerSelfCheck, UndefinedBehaviourFailsTheRun) {
    EXPECT_DEATH(OverflowSignedInt(), "signed integer overflow");
}

TEST_F(SanitizerSelfCheck, MesaDriverStateIsTheOnlySuppressedLeak) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    EXPECT_EXIT(UseGLAndCheck(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
