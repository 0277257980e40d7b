// Writing the explored profile: saving it as a profile file, its JSON
// document on the user's request, and the JSON and functions exports of an
// unattended run, which report on the console through the workflow. Every
// file is written whole or not at all; a file that was not written fails an
// unattended run.

#include "profiler/gui/orqmaingui.h"

#include "common/timinglog.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/savefile.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/workflow/orqworkflow.h"

#include <QFileInfo>

void OrqMainGUI::saveProfileFileAs()
{
    const QString fileName = FileDialog::getSourceCodeSaveFileName(mainWindow(), tr("Save Profile Data"), QString(),
                                                                   tr("Orq Profile File (*.orq)"), nullptr,
                                                                   QFileDialog::Options());
    if (!fileName.isEmpty())
        emit saveProfileFile(fileName);
}

void OrqMainGUI::exportJson()
{
    const QString fileName = FileDialog::getSourceCodeSaveFileName(mainWindow(), tr("Export Profile Data as JSON"),
                                                                   QString(), tr("JSON Document (*.json)"));
    if (fileName.isEmpty())
        return;
    const QByteArray bytes = ProfileJsonExporter(mSelection).toJson();
    // The writer shows why a write failed.
    if (ProfilerData::writeBytesToFile(fileName, bytes))
        setMessage(tr("JSON successfully exported to %1").arg(fileName), 2000);
    else
        setMessage(QString(), 2000);
}

bool OrqMainGUI::exportJsonTo(const QString &fileName, QString *reason)
{
    const QByteArray bytes = ProfileJsonExporter(mSelection).toJson();
    Portal *portal = Portal::activePortal();
    QString error;
    const bool written = portal && portal->writeBinaryFile(fileName, bytes, &error) == 0;
    if (!written && reason)
        *reason = error;
    return written;
}

void OrqMainGUI::offlineModeExportJson(ProfilerData *data, const QString &filename)
{
    if (!data)
        return;
    // Cancelled while the project files index worked: nothing is written.
    QString reason;
    const bool written = showExplorationGUI(data) && exportJsonTo(filename, &reason);
    if (mWorkflow)
        mWorkflow->printSaveResult(written, OrqWorkflow::writtenPath(filename), reason);
    mSelection->setProfilerData(nullptr);
}

void OrqMainGUI::offlineModeExportFunctions(ProfilerData *data, const QString &filename,
                                            ParallelStackView::ExportFormat format)
{
    if (!data)
        return;
    mSelection->setProfilerData(data);
    mSelection->setViewMode(chooseViewMode(OrqViewMode::MainThreadOnlyView, data));
    // The old file is replaced only by a complete export: one that could
    // not be opened, written or closed (a full disk) leaves it and fails.
    bool written = false;
    QString reason;
    std::unique_ptr<QFileDevice> file = openFileForSaving(filename);
    if (!file->isOpen())
        reason = file->errorString();
    if (file->isOpen()) {
        TimingLog::instance()->start(QStringLiteral("psv-export"));
        const int shape = format == ParallelStackView::XmlFormat ? ParallelStackView::XmlFormat
                                                                 : ParallelStackView::CsvFormat;
        written = mFunctionsPSV->writeExport(file.get(), shape, false);
    }
    file.reset();
    if (mWorkflow)
        mWorkflow->printSaveResult(written, QFileInfo(filename).absoluteFilePath(), reason);
    mSelection->setProfilerData(nullptr);
}
