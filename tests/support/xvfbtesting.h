#pragma once

// Test classes that need a real X server and OpenGL (QGLWidget, frame
// buffer grabs) run on an X server of their own with Mesa's software
// OpenGL: the test program starts a server (xvfbserver.h) and itself again
// as a child on it, with the xcb platform and LIBGL_ALWAYS_SOFTWARE=1, and
// that run executes the class. Without Xvfb the class is skipped, or fails
// in a CI run.
//
//     CORVETH_TEST_XVFB_MAIN(TestGLView)

#include "testmain.h"

namespace TestSupport {

// Runs `<program> <test> <arguments>` (the arguments are those a test's
// main function gets) on an X server of its own and ends as that run ends,
// or, inside that run, calls `function`.
int runUnderXvfb(int argc, char *argv[], TestMainFunction function);

} // namespace TestSupport

#define CORVETH_TEST_XVFB_MAIN(TestObject)                                                         \
    namespace {                                                                                    \
    int corvethXvfbTestMain_##TestObject(int argc, char *argv[]) { QTEST_MAIN_IMPL(TestObject) }   \
    int corvethXvfbRun_##TestObject(int argc, char *argv[])                                        \
    {                                                                                              \
        return TestSupport::runUnderXvfb(argc, argv, corvethXvfbTestMain_##TestObject);            \
    }                                                                                              \
    const TestSupport::TestRegistration corvethTestRegistration_##TestObject(                      \
        __FILE__, corvethXvfbRun_##TestObject);                                                    \
    }
