#pragma once

// Echoes one long step of an unattended export (loading a profile,
// searching for sources, building the merged trees) to standard output:
// the step's name when it starts, each status text over the last one, and
// "...done" when it ends. A disabled bar writes nothing.

#include <QObject>
#include <QString>

class ProgressObject;

class ConsoleProgressBar : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ConsoleProgressBar)

public:
    explicit ConsoleProgressBar(bool enabled);
    ~ConsoleProgressBar() override;

    // Follows the progress object from now on (enabled bars only); once.
    void watch(ProgressObject *progress);

public slots:
    void setStatusText(const QString &text);
    void started();
    void finished();

private:
    ProgressObject *mProgress = nullptr;
    bool mStartShown = false;
    const bool mEnabled;
};
