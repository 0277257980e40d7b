#pragma once

// The backend reply "stop": one event in which one or more processes stopped,
// finished, forked, executed a new program, hit a memory error or launched a
// GPU kernel.
//
// A stop owns up to three parts: where the process is (PositionResponse),
// the signal or memory error that caused it (SignalResponse) and the state
// change itself (StatusResponse). The stops of different processes that are
// the same event merge into one stop over all their processes (merge()); the
// user's text for a stop comes from describe(), in which "<what>" stands for
// the processes.

#include "protocol/replies/response.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class PositionResponse;
class SignalResponse;
class StatusResponse;

class StopResponse : public Response
{
    Q_DECLARE_TR_FUNCTIONS(StopResponse)

public:
    StopResponse();
    ~StopResponse() override;
    StopResponse(const StopResponse &) = delete;
    StopResponse &operator=(const StopResponse &) = delete;

    // The parts; the stop keeps ownership. Each may be null.
    PositionResponse *position() const { return m_position; }
    SignalResponse *signalResponse() const { return m_signalResponse; }
    StatusResponse *status() const { return m_status; }
    QList<int> deletedWatches() const { return m_deletedWatches; }
    int language() const { return m_language; }
    bool symbolsChanged() const { return m_symbolsChanged; }
    bool cudaContextEvent() const { return m_cudaContextEvent; }

    // Stores both parts (either may be null) and takes them over; parts held
    // before are deleted.
    void setPositionAndStatus(PositionResponse *position, StatusResponse *status);

    // The user's text for the stop. Subject mode 1 writes the placeholder
    // "<what>" for the processes, any other mode "Thread N". `engineName`
    // fills the internal-error text of state 13, `noGuardPageNote` drops the
    // guard-page note of null-pointer memory errors, `forkText` replaces the
    // fork sentence, and `extraText` is the watched expression (state 5) or
    // the new program (state 7). A stop without a status is described as a
    // plain stop.
    QString describe(int subjectMode, const QString &engineName, bool noGuardPageNote,
                     const QString &forkText, const QString &extraText) const;
    // "<what> stopped" (or "Thread N stopped") with the location.
    QString describeStopped(int subjectMode) const;

    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override;
    void readParam(const QString &name, const QString &value) override;
    void readListItem(const QString &name, const QString &value) override;
    // Absorbs another stop of other processes when it is the same event.
    bool merge(const Command *command, Response *other) override;
    // Stops are always cancellable: the processes are struck off silently.
    void cancel(const ProcessSet &processes) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    bool sameEvent(const StopResponse &other) const;
    void appendLocation(QString &text) const;
    void setPosition(PositionResponse *position);
    void setStatus(StatusResponse *status);
    void setSignalResponse(SignalResponse *signal);

    PositionResponse *m_position = nullptr;
    SignalResponse *m_signalResponse = nullptr;
    StatusResponse *m_status = nullptr;
    QList<int> m_deletedWatches;
    int m_language = 0;
    bool m_symbolsChanged = false;
    bool m_cudaContextEvent = false;
};
