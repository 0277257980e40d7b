#include "gui/mainwindow.h"

namespace {

MainWindow *s_window = nullptr;
bool s_destroyed = false;

} // namespace

MainWindow *MainWindow::instance()
{
    if (!s_window && !s_destroyed)
        s_window = new MainWindow;
    return s_window;
}

MainWindow *MainWindow::existingInstance()
{
    return s_window;
}

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("MainWindow"));
}

MainWindow::~MainWindow()
{
    if (s_window == this) {
        s_window = nullptr;
        s_destroyed = true;
    }
}

#include "moc_mainwindow.cpp"
