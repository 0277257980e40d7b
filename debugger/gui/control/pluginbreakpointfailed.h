#pragma once

// Tells the user that a plug-in's breakpoint or tracepoint could not be set.
// Child of the breakpoint's monitor; its breakpointFailed takes the
// monitor's error.
//
// The reported Exception belongs to this object and lives as long as it
// does: a receiver that handles the report later (through a queued
// connection) still finds it.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Exception;

class PluginBreakpointFailed : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PluginBreakpointFailed)

public:
    PluginBreakpointFailed(QObject *parent, const QString &message);
    ~PluginBreakpointFailed() override;

    QString message() const { return m_message; }
    // The failures reported so far, oldest first.
    int reportCount() const { return int(m_reported.size()); }

    // The code of the reported exceptions.
    static constexpr int ErrorCode = 5037;

signals:
    void reportException(Exception *e);

public slots:
    void breakpointFailed();

private:
    QString m_message;
    std::vector<std::unique_ptr<Exception>> m_reported;
};
