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

#include "testmain.h"

namespace TestSupport {

// Runs `<program> <test> <arguments>` (the arguments are those a test's
// main function gets) on an X server of its own with one screen of
// `screen` and ends as that run ends, or, inside that run, calls
// `function`.
int runUnderXvfb(int argc, char *argv[], TestMainFunction function, const char *screen = "1280x1024x24");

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
