// The profile's request for the texts of its source lines: every position
// the samples and tables recorded, plus the entry function's line, read in
// one background task; the finished cache goes to the receiver that asked
// last.

#include "profiler/data/profile/profilerdata.h"

#include "common/environmentlist.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/sourcelinescache.h"

#include <QVariantMap>

namespace SourceLinesRequest {

const char *const taskName = "ReadSourceLinesTask";

// Encodes a position against the debug file list. Positions of files at an
// index the encoding cannot hold (a million files or more) would read back
// as another file's: they are left out.
void appendEncoded(QVariantList &positions, const IndexedStringList &files, const QString &file, int line)
{
    const qint64 position = files.identifierOf(file, line);
    if (position >= 0 && files.stringAt(position) != file)
        return;
    positions.append(QVariant(position));
}

} // namespace SourceLinesRequest

std::unique_ptr<ProgressObject> ProfilerData::requestSourceLines(ProjectFilesIndex *index,
                                                                 SourceLinesCacheReceiver *receiver)
{
    if (!index)
        return nullptr;
    BackgroundTaskManager *manager = BackgroundTaskManager::instance();
    manager->cancelAllOfKindFor(BackgroundTaskManager::SourceLines, this);
    m_sourceLinesReceiver = receiver;

    QStringList debugFiles;
    QStringList localFiles;
    for (const QString &file : qAsConst(m_sourceFiles)) {
        debugFiles.append(file);
        localFiles.append(index->findLocalPath(file, false, false));
    }
    IndexedStringList files;
    files.assign(debugFiles);

    QVariantList positions;
    for (auto it = m_sourceLinesByFile.constBegin(); it != m_sourceLinesByFile.constEnd(); ++it)
        for (int line : it.value())
            if (line > 0)
                SourceLinesRequest::appendEncoded(positions, files, it.key(), line);

    if (m_hasEntryFunction && !m_entryFunctions.isEmpty()) {
        Position entry = m_entryFunctions.first();
        if (entry.file.isEmpty() || entry.line <= 0) {
            // The entry frame is found the way the stack views find it: in a
            // merged tree of every window, promoted to its main position.
            MultiSamplePSVModelRootItem tree(m_profiledRankCount, m_samples, 0, int(m_samples.size()) - 1,
                                             QSharedPointer<CategoryPhylum>(), m_footprintCategories, nullptr,
                                             nullptr);
            tree.promoteMainPosition(entry);
            MultiSamplePSVModelRootItem::finishTree(&tree, OrqConfig::configuredInsignificantNodeThreshold(), index,
                                                    0, nullptr, nullptr, nullptr, nullptr);
            entry.file = tree.position().file;
            entry.line = tree.position().line;
        }
        const QString entryFile = entry.file.filePath();
        if (!entryFile.isEmpty() && entry.line > 0) {
            const auto lines = m_sourceLinesByFile.constFind(entryFile);
            if (lines == m_sourceLinesByFile.constEnd() || !lines->contains(entry.line))
                SourceLinesRequest::appendEncoded(positions, files, entryFile, entry.line);
        }
    }

    const QVariantMap properties{
        {QStringLiteral("debugFileList"), debugFiles},
        {QStringLiteral("localFileList"), localFiles},
        {QStringLiteral("encodedPositions"), positions},
    };
    const QString pleaseWait = tr("Please wait whilst %1 reads source file lines for the PSV display")
                                   .arg(MorvaneTool::currentProductName());
    const QString status = tr("Reading source lines for PSV");
    return std::unique_ptr<ProgressObject>(
        manager->startTask(BackgroundTaskManager::SourceLines, QString::fromLatin1(SourceLinesRequest::taskName),
                           properties, status, pleaseWait, this, "receiveReadSourceLinesFinished", nullptr, true));
}

void ProfilerData::receiveReadSourceLinesFinished(const QVariant &result, bool success)
{
    if (!success || !m_sourceLinesReceiver)
        return;
    const QVariantMap map = result.toMap();
    const SourceLinesCache cache(map.value(QStringLiteral("fileList")).toStringList(),
                                 map.value(QStringLiteral("encodedPositions")).toList(),
                                 map.value(QStringLiteral("sourceLines")).toStringList());
    m_sourceLinesReceiver->setSourceLinesCache(cache, this);
}
