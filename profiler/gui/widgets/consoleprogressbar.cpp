#include "profiler/gui/widgets/consoleprogressbar.h"

#include "common/tasks/progressobject.h"

#include <QTextStream>

#include <cstdio>

namespace {

// Each write has a stream of its own, flushed when the write ends, so the
// terminal shows it at once.
void writeOut(const QString &text)
{
    QTextStream out(stdout);
    out << text;
    out.flush();
}

// Blanks the line the cursor is on and returns to its start.
const QString ClearLine = QLatin1Char('\r') + QString(50, QLatin1Char(' ')) + QLatin1Char('\r');

} // namespace

ConsoleProgressBar::ConsoleProgressBar(bool enabled) : QObject(nullptr), mEnabled(enabled)
{
}

ConsoleProgressBar::~ConsoleProgressBar() = default;

void ConsoleProgressBar::watch(ProgressObject *progress)
{
    if (!mEnabled || !progress)
        return;
    mProgress = progress;
    connect(progress, &ProgressObject::statusTextChanged, this, &ConsoleProgressBar::setStatusText);
    connect(progress, &ProgressObject::running, this, &ConsoleProgressBar::started);
    connect(progress, &ProgressObject::finished, this, &ConsoleProgressBar::finished);
}

void ConsoleProgressBar::started()
{
    if (mStartShown)
        return;
    mStartShown = true;
    writeOut((mProgress ? mProgress->name : QString()) + QLatin1String("...\n"));
}

void ConsoleProgressBar::setStatusText(const QString &text)
{
    writeOut(ClearLine + text);
}

void ConsoleProgressBar::finished()
{
    writeOut(ClearLine + QLatin1String("...done\n"));
}
