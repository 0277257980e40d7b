/*
 * Holds what the file exports share: the destination's life from opening to commit or discard, and
 * the account of processes that bring no data. Missing processes are noted either by
 * removeExpectedProcesses() or by takeUnusableAnswer(), and whichever finds that nothing more is
 * owed calls endWithMissingProcesses() of the concrete export. The first fail() is final: it
 * discards the destination, and later calls show nothing.
 */
#include "debugger/gui/arrays/mdaexportfileaction.h"

#include "libs/util-gui/qqueuedmessagebox.h"
#include "libs/util/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

MDAExportFileAction::MDAExportFileAction(ActorBase *actor) : MDAExportAction(actor) {}

MDAExportFileAction::~MDAExportFileAction()
{
    discardDestination();
}

bool MDAExportFileAction::openDestination(const QString &fileName)
{
    discardDestination();
    m_fileName = fileName;
    // Written beside the destination and moved into place at the end; a
    // device or a pipe is written as it is.
    m_destination = openFileForSaving(fileName);
    if (m_destination->isOpen())
        return true;
    // A file that did not open is not kept, so destination() is null after a failure.
    m_destination.reset();
    return false;
}

// Moves the device into a local first, so no destination is left whatever the outcome and a later
// discard does nothing. A QSaveFile replaces the old file only in commit(); any other device is
// closed and its error checked again, since closing can still write buffered data. Without a
// destination, errorText stays untouched.
bool MDAExportFileAction::commitDestination(QString *errorText)
{
    if (!m_destination)
        return false;
    std::unique_ptr<QFileDevice> destination = std::move(m_destination);
    bool written = destination->flush() && destination->error() == QFileDevice::NoError;
    QString reason = destination->errorString();
    if (auto *saveFile = dynamic_cast<QSaveFile *>(destination.get())) {
        if (written) {
            written = saveFile->commit();
            reason = saveFile->errorString();
        } else {
            saveFile->cancelWriting();
        }
    } else {
        destination->close();
        written = written && destination->error() == QFileDevice::NoError;
        if (!written && reason.isEmpty())
            reason = destination->errorString();
    }
    if (!written && errorText)
        *errorText = reason;
    return written;
}

void MDAExportFileAction::discardDestination()
{
    if (!m_destination)
        return;
    if (auto *saveFile = dynamic_cast<QSaveFile *>(m_destination.get()))
        saveFile->cancelWriting();
    m_destination.reset();
}

bool MDAExportFileAction::allAnswersArrived() const
{
    return hasExpectedProcesses() && isComplete();
}

// Any stream the caller has on the destination must be gone by now, because the device is
// destroyed here.
void MDAExportFileAction::fail(const QString &title, const QString &text)
{
    if (m_failed)
        return;
    m_failed = true;
    discardDestination();
    QQueuedMessageBox::critical(messageParent(), title, text, QMessageBox::Ok, QMessageBox::Ok, nullptr, nullptr);
}

void MDAExportFileAction::warn(const QString &title, const QString &text)
{
    QQueuedMessageBox::warning(messageParent(), title, text, QMessageBox::Ok, QMessageBox::Ok, nullptr, nullptr);
}

void MDAExportFileAction::removeExpectedProcesses(const ProcessSet &processes)
{
    // Only processes this action expects can become missing: with 0 to 2 expected, removing 2 and
    // 5 notes just 2. The set is taken before the base class handles the removal.
    const ProcessSet owing = expectedProcesses().intersected(processes);
    MDAExportAction::removeExpectedProcesses(processes);
    if (isWithdrawn())
        return;
    m_missing.unite(owing);
    // Unlike allAnswersArrived(), this does not ask for expected processes, so the export also
    // ends when none are left.
    if (!m_missing.isEmpty() && isComplete() && !m_failed)
        endWithMissingProcesses();
}

void MDAExportFileAction::takeUnusableAnswer(const Response *response)
{
    if (!response || m_failed)
        return;
    // An answer with more parts to come is not counted yet, so its processes enter
    // m_unusableAnswers with the last part. anyAnswerArrived() compares against that count: two
    // answers, both unusable, give 2 > 2, which is false.
    if (!response->more()) {
        m_missing.unite(response->processes());
        m_unusableAnswers += response->processes().size();
    }
    if (allAnswersArrived())
        endWithMissingProcesses();
}

QString MDAExportFileAction::notWrittenText() const
{
    const QString processes = m_missing.size() == 1 ? tr("process %1").arg(m_missing.toString())
                                                    : tr("processes %1").arg(m_missing.toString());
    return tr("The export to %1 failed: %2 did not answer. No file was written.").arg(m_fileName, processes);
}

QString MDAExportFileAction::missingProcessesText() const
{
    return m_missing.size() == 1 ? tr("Process %1").arg(m_missing.toString())
                                 : tr("Processes %1").arg(m_missing.toString());
}

#include "moc_mdaexportfileaction.cpp"
