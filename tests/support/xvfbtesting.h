#pragma once

// Test classes that need a real X server and OpenGL (QGLWidget, frame
// buffer grabs) run on an X server of their own with Mesa's software
// OpenGL: the test program starts a server (xvfbserver.h) and itself again
// as a child on it, with the xcb platform and LIBGL_ALWAYS_SOFTWARE=1, and
// that run executes the class. Without Xvfb the class is skipped, or fails
// in a CI run.
//
//     CORVETH_TEST_XVFB_MAIN(TestGLView)
//
// A class that needs a screen of another size names it (WIDTHxHEIGHTxDEPTH):
//
//     CORVETH_TEST_XVFB_MAIN_ON_SCREEN(TestWideWindows, "1920x1200x24")
//
// A class whose windows must be placed, framed and activated as a user's
// desktop does it (which window has the keyboard after a dialog closes,
// where a window manager puts a dialog) runs with a window manager of its
// own on that server, Debian's openbox with its stock settings:
//
//     CORVETH_TEST_XVFB_WM_MAIN_ON_SCREEN(TestDialogKeyboard, "1280x800x24")
//
// A class that asks how the program fares with a window manager set as some
// users set theirs (one that gives a new window no keyboard, say) names the
// text of an openbox settings file (rc.xml) of its own; what the text leaves
// out keeps openbox's built-in defaults:
//
//     CORVETH_TEST_XVFB_WM_MAIN_WITH_SETTINGS(TestGuideInFront, "1280x800x24", noFocusForNewWindows)
//
// A class that must hold on more than one screen runs once on each, one X
// server after another, and fails when any run fails:
//
//     CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestDialogKeyboard, "1600x1000x24", "1280x800x24")
//
// Inside such a run, realinput.h presses keys through the X server, as a
// keyboard does: they reach whichever window the window manager gave the
// focus, not the widget a test names.

#include "testmain.h"

#include <initializer_list>

namespace TestSupport {

// Runs `<program> <test> <arguments>` (the arguments are those a test's
// main function gets) on an X server of its own with one screen of
// `screen` and ends as that run ends, or, inside that run, calls
// `function`.
int runUnderXvfb(int argc, char *argv[], TestMainFunction function, const char *screen = "1280x1024x24");

// The same with a window manager (openbox) running on the server, started
// before the class and ready once it has announced itself on the root
// window. Without openbox the class is skipped, or fails in a CI run.
int runUnderXvfbWithWindowManager(int argc, char *argv[], TestMainFunction function, const char *screen);

// The same with openbox reading the settings file of text `settings`
// instead of its stock one.
int runUnderXvfbWithWindowManagerSettings(int argc, char *argv[], TestMainFunction function, const char *screen,
                                           const char *settings);

// The same once on each of `screens`, each run on a server of its own.
int runUnderXvfbWithWindowManagerOnScreens(int argc, char *argv[], TestMainFunction function,
                                           std::initializer_list<const char *> screens);

// Inside a run with a window manager: while one lives, the window manager
// answers nothing (it is stopped), as on a machine too busy to give it a
// core; the requests the program makes meanwhile wait for it, and it
// answers them in their order once the hold ends. False from held() where
// there is no window manager to hold.
class WindowManagerHeld
{
public:
    WindowManagerHeld();
    ~WindowManagerHeld();
    WindowManagerHeld(const WindowManagerHeld &) = delete;
    WindowManagerHeld &operator=(const WindowManagerHeld &) = delete;

    bool held() const { return m_pid > 0; }
    // Lets it answer again (the destructor does it too).
    void release();

private:
    long m_pid = -1;
};

} // namespace TestSupport

#define CORVETH_TEST_XVFB_MAIN_ON_SCREEN(TestObject, Screen)                                       \
    namespace {                                                                                    \
    int corvethXvfbTestMain_##TestObject(int argc, char *argv[]) { CORVETH_TEST_MAIN_IMPL(TestObject) }   \
    int corvethXvfbRun_##TestObject(int argc, char *argv[])                                        \
    {                                                                                              \
        return TestSupport::runUnderXvfb(argc, argv, corvethXvfbTestMain_##TestObject, Screen);    \
    }                                                                                              \
    const TestSupport::TestRegistration corvethTestRegistration_##TestObject(                      \
        __FILE__, corvethXvfbRun_##TestObject);                                                    \
    }

#define CORVETH_TEST_XVFB_MAIN(TestObject) CORVETH_TEST_XVFB_MAIN_ON_SCREEN(TestObject, "1280x1024x24")

#define CORVETH_TEST_XVFB_WM_MAIN_ON_SCREEN(TestObject, Screen)                                    \
    namespace {                                                                                    \
    int corvethXvfbWmTestMain_##TestObject(int argc, char *argv[]) { CORVETH_TEST_MAIN_IMPL(TestObject) } \
    int corvethXvfbWmRun_##TestObject(int argc, char *argv[])                                      \
    {                                                                                              \
        return TestSupport::runUnderXvfbWithWindowManager(argc, argv, corvethXvfbWmTestMain_##TestObject, \
                                                          Screen);                                 \
    }                                                                                              \
    const TestSupport::TestRegistration corvethTestRegistration_##TestObject(                      \
        __FILE__, corvethXvfbWmRun_##TestObject);                                                  \
    }

#define CORVETH_TEST_XVFB_WM_MAIN_WITH_SETTINGS(TestObject, Screen, Settings)                   \
    namespace {                                                                                    \
    int corvethXvfbWmTestMain_##TestObject(int argc, char *argv[]) { CORVETH_TEST_MAIN_IMPL(TestObject) } \
    int corvethXvfbWmRun_##TestObject(int argc, char *argv[])                                      \
    {                                                                                              \
        return TestSupport::runUnderXvfbWithWindowManagerSettings(                                 \
            argc, argv, corvethXvfbWmTestMain_##TestObject, Screen, Settings);                     \
    }                                                                                              \
    const TestSupport::TestRegistration corvethTestRegistration_##TestObject(                      \
        __FILE__, corvethXvfbWmRun_##TestObject);                                                  \
    }

#define CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestObject, ...)                                      \
    namespace {                                                                                    \
    int corvethXvfbWmTestMain_##TestObject(int argc, char *argv[]) { CORVETH_TEST_MAIN_IMPL(TestObject) } \
    int corvethXvfbWmRun_##TestObject(int argc, char *argv[])                                      \
    {                                                                                              \
        return TestSupport::runUnderXvfbWithWindowManagerOnScreens(                                \
            argc, argv, corvethXvfbWmTestMain_##TestObject, {__VA_ARGS__});                        \
    }                                                                                              \
    const TestSupport::TestRegistration corvethTestRegistration_##TestObject(                      \
        __FILE__, corvethXvfbWmRun_##TestObject);                                                  \
    }
