#pragma once

// The base of the array exports that write a file: the CSV table, the CSV
// list and the HDF5 dataset. The actor opens the file through the action
// before it asks for any data.
//
// A file that the export replaces is written whole or not at all: the data
// goes to a file beside it that takes its place only when the last answer
// has been written (a file that is not a regular one, such as a device, is
// written directly). An export that fails, or that ends before every
// process has answered, leaves the old file as it was.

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

private:
    QString m_fileName;
    std::unique_ptr<QFileDevice> m_destination;
    bool m_failed = false;
};
