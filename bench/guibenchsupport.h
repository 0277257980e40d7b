#pragma once

// The entry of a benchmark that needs an application with a GUI (font
// metrics, icon providers): the offscreen platform unless one is chosen.

#include "bench/benchsupport.h"

#include <QApplication>

namespace benchsupport {

inline int runGuiBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

} // namespace benchsupport
