#pragma once

// The base of the array exports that write a file: the CSV table, the CSV
// list and the HDF5 dataset. The actor opens the file through the action
// before it asks for any data.
//
// A file that the export replaces is written whole or not at all: the data
// goes to a file beside it that takes its place only when the last answer
// has been written (a file that is not a regular one, such as a device, is
// written directly). An export that fails, or that its actor cancels
// before every process has answered, leaves the old file as it was.
//
// Processes that the system model gives up on (one answered with an error,
// which cancels the others still owing their answers; processes that went)
// or that answer with something else than array data are missing from the
// export. Once no other answer is owed the export ends with what came:
// each form writes the answered processes' data where its file can show
// what is missing, and says which processes are missing; otherwise it
// writes nothing and says so. A cancellation by the actor says nothing.

#include "debugger/gui/arrays/mdaexportaction.h"

#include <QString>

#include <memory>

class QFileDevice;

class MDAExportFileAction : public MDAExportAction
{
    Q_OBJECT
    Q_DISABLE_COPY(MDAExportFileAction)

public:
    explicit MDAExportFileAction(ActorBase *actor);
    ~MDAExportFileAction() override;

    // Opens the destination for writing; false when it cannot be.
    virtual bool open(const QString &fileName) = 0;

    // Whether the export has met an error (it then writes nothing more).
    bool hasFailed() const { return m_failed; }
    const QString &fileName() const { return m_fileName; }
    // The processes whose data the export will not have.
    const ProcessSet &missingProcesses() const { return m_missing; }

    // Notes the processes the system model cancelled (unless the actor
    // withdrew the action) and ends the export when nothing more is owed.
    void removeExpectedProcesses(const ProcessSet &processes) override;

protected:
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // Opens `fileName` as a text destination (see above).
    bool openDestination(const QString &fileName);
    QFileDevice *destination() const { return m_destination.get(); }
    // Makes the written destination the file; false (with the reason in
    // `errorText`) when that fails.
    bool commitDestination(QString *errorText);
    // Forgets what was written; the old file stays.
    void discardDestination();

    // Whether every expected process has answered with something to write.
    bool allAnswersArrived() const;
    // Shows the "title" critical box once per export, parented to the
    // actor's window, and marks the export failed.
    void fail(const QString &title, const QString &text);
    // Shows the "title" warning box, parented to the actor's window.
    void warn(const QString &title, const QString &text);

    // An answer without array data: its processes are missing; the export
    // ends if it was the last one owed.
    void takeUnusableAnswer(const Response *response);
    // Ends the export with what came, once nothing more is owed, when some
    // processes are missing. Each form writes what it can, or fails.
    virtual void endWithMissingProcesses() = 0;
    void noteMissingProcesses(const ProcessSet &processes) { m_missing.unite(processes); }
    // Whether any process's answer has arrived.
    bool anyAnswerArrived() const { return answeredCount() > m_unusableAnswers; }
    // "The export to FILE failed: process(es) N did not answer. No file was
    // written."
    QString notWrittenText() const;
    // "Process(es) N", the missing ones.
    QString missingProcessesText() const;

private:
    QString m_fileName;
    std::unique_ptr<QFileDevice> m_destination;
    bool m_failed = false;
    ProcessSet m_missing;
    int m_unusableAnswers = 0;
};
