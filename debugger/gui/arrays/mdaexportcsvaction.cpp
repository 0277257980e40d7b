/*
 * Turns array answers into a CSV table in two stages: handleResponse() spools each block to a
 * temporary piece, and once no answer is owed assemblePieces() merges the pieces into the
 * destination. m_pieces links the stages and lists the files still to delete. m_out doubles as the
 * running flag: open() sets it, and success or failure drops it, after which later answers are
 * ignored. It writes into a device the base class owns, so it must go before that device is
 * discarded or committed.
 */
#include "debugger/gui/arrays/mdaexportcsvaction.h"

#include "common/timinglog.h"
#include "protocol/replies/arrayresponse.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <vector>

namespace {

const QString csvSeparatorOf(const ArrayRun &run)
{
    return run.commaSpace() ? QStringLiteral(", ") : QStringLiteral(",");
}

// The text of `count` values of the run from `offset`: the run's own text
// when that is all of it.
QString csvRunText(const ArrayRun &run, int offset, int count)
{
    if (offset == 0 && count == run.valueCount() && run.blankCount() == 0)
        return run.packedText();
    return run.slice(offset, count).packedText();
}

// A position the index does not have counts as 0, so a one-dimensional block lies in column 0.
qint64 csvIndex(const IndexVector &index, int position)
{
    return position < index.size() ? qint64(index.at(position)) : 0;
}

} // namespace

MDAExportCSVAction::MDAExportCSVAction(ActorBase *actor) : MDAExportFileAction(actor) {}

MDAExportCSVAction::~MDAExportCSVAction()
{
    m_out.reset();
    removePieces();
    // An export that ended early closes its timing event too, so that the
    // next export's start is not taken for a second one.
    if (!m_timingFinished)
        TimingLog::instance()->finish(QStringLiteral("mda-csv-export"), false);
}

bool MDAExportCSVAction::open(const QString &fileName)
{
    // The old stream goes first: openDestination() discards its device, and a QTextStream flushes
    // to its device when destroyed.
    m_out.reset();
    if (!openDestination(fileName))
        return false;
    m_out = std::make_unique<QTextStream>(destination());
    return true;
}

void MDAExportCSVAction::handleResponse(Command *, Response *response)
{
    if (hasFailed() || !m_out)
        return;
    auto *answer = dynamic_cast<ArrayResponse *>(response);
    if (!answer) {
        takeUnusableAnswer(response);
        return;
    }
    for (const ArrayBlock &block : answer->blocks()) {
        if (!writePiece(block))
            return;
    }
    if (!allAnswersArrived())
        return;
    if (!missingProcesses().isEmpty()) {
        endWithMissingProcesses();
        return;
    }
    if (assemblePieces())
        finish();
}

void MDAExportCSVAction::endWithMissingProcesses()
{
    if (hasFailed() || !m_out)
        return;
    // The lines of a table do not say which rows and columns they hold:
    // without some processes' blocks, other cells would stand in their
    // places. Nothing is written.
    m_out.reset();
    removePieces();
    fail(tr("Export Error"), notWrittenText());
    finish();
}

bool MDAExportCSVAction::writePiece(const ArrayBlock &block)
{
    // A temporary folder that does not exist reads as an empty path, which
    // must not become the root folder.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        failWith(tr("There is no temporary folder for the pieces of the export."));
        return false;
    }
    QTemporaryFile piece(folder + QStringLiteral("/morvaneXXXXXX.csv"));
    // The piece must outlive this object; assemblePieces() or removePieces() deletes it later.
    piece.setAutoRemove(false);
    if (!piece.open()) {
        failWith(piece.errorString());
        return false;
    }
    const qint64 row = csvIndex(block.from(), 0);
    const qint64 column = csvIndex(block.from(), 1);
    // Recorded before anything is written, so that removePieces() also finds a piece whose writing
    // fails. A second block with the same first row and column replaces the first, whose file
    // would otherwise no longer be named anywhere.
    QMap<qint64, QString> &rowPieces = m_pieces[row];
    const auto replaced = rowPieces.constFind(column);
    if (replaced != rowPieces.constEnd())
        QFile::remove(*replaced);
    rowPieces.insert(column, piece.fileName());

    QTextStream out(&piece);
    writeBlockValues(block, out);
    out << '\n';
    out.flush();
    // Read before close(), which can change the device's error and is checked on its own below.
    const bool written = out.status() == QTextStream::Ok && piece.error() == QFileDevice::NoError;
    const QString reason = piece.errorString();
    piece.close();
    if (!written || piece.error() != QFileDevice::NoError) {
        failWith(written ? piece.errorString() : reason);
        return false;
    }
    return true;
}

// Cuts each run at the block's last column and goes on in the next row at the block's first
// column. In a block from (2,3) to (4,5), columnEnd is 6: a run of five values from (2,4) gives
// two to row 2, then the cursor moves to (3,3) and row 3 gets the other three. With one dimension
// columnEnd is 1, so each value starts its own line; with no index all values share one line.
void MDAExportCSVAction::writeBlockValues(const ArrayBlock &block, QTextStream &out)
{
    const IndexVector &from = block.from();
    const bool hasIndex = !from.isEmpty();
    const qint64 columnEnd = from.size() >= 2 ? csvIndex(block.to(), 1) + 1 : 1;
    qint64 currentRow = -1;
    bool wroteAny = false;
    for (const ArrayRun &run : block.runs()) {
        IndexVector cursor = run.start();
        int remaining = run.valueCount();
        int offset = 0;
        while (true) {
            const qint64 cursorRow = csvIndex(cursor, 0);
            if (!hasIndex || cursorRow == currentRow) {
                if (hasIndex || wroteAny)
                    out << csvSeparatorOf(run);
            } else {
                // Ends the previous row; the last row's newline comes from writePiece().
                if (currentRow != -1)
                    out << '\n';
                currentRow = cursorRow;
            }
            const qint64 cursorColumn = from.size() >= 2 ? csvIndex(cursor, 1) : 0;
            const int taken = int(qBound<qint64>(0, columnEnd - cursorColumn, remaining));
            out << csvRunText(run, offset, taken);
            wroteAny = true;
            if (taken >= remaining)
                break;
            // A block whose rows hold nothing would never end the run.
            if (taken == 0 && (from.size() < 2 || cursorColumn == qint64(from.at(1))))
                break;
            remaining -= taken;
            offset += taken;
            if (cursor.size() >= 2)
                cursor[1] = from.at(1);
            if (!cursor.isEmpty())
                cursor[0] += 1;
        }
    }
}

// QMap keeps its keys sorted, which orders the rows and the blocks within them. With pieces at
// (0,0), (0,4) and (10,0), each line of the first is joined to the same line of the second, and
// the third follows below.
bool MDAExportCSVAction::assemblePieces()
{
    QTextStream &out = *m_out;
    for (auto row = m_pieces.cbegin(); row != m_pieces.cend(); ++row) {
        std::vector<std::unique_ptr<QFile>> files;
        std::vector<std::unique_ptr<QTextStream>> streams;
        for (const QString &name : row.value()) {
            auto file = std::make_unique<QFile>(name);
            if (!file->open(QIODevice::ReadOnly)) {
                failWith(file->errorString());
                return false;
            }
            streams.push_back(std::make_unique<QTextStream>(file.get()));
            files.push_back(std::move(file));
        }
        while (!streams.empty() && !streams.front()->atEnd()) {
            for (size_t i = 0; i < streams.size(); ++i) {
                if (i > 0)
                    out << ", ";
                out << streams[i]->readLine();
            }
            out << '\n';
        }
        // A read error looks like the end of the text in the loop above, so it is checked before
        // the pieces are deleted.
        for (size_t i = 0; i < files.size(); ++i) {
            if (streams[i]->status() != QTextStream::Ok || files[i]->error() != QFileDevice::NoError) {
                failWith(files[i]->errorString());
                return false;
            }
        }
        // The streams hold plain pointers to the files, so they go first.
        streams.clear();
        for (auto &file : files) {
            file->close();
            file->remove();
        }
    }
    m_pieces.clear();
    // Moves the stream's buffered text into the device before the commit. The reason is fetched
    // ahead of commitDestination(), which takes the device away and leaves destination() null.
    out.flush();
    const bool streamed = out.status() == QTextStream::Ok;
    m_out.reset();
    QString reason = destination()->errorString();
    if (!streamed || !commitDestination(&reason)) {
        failWith(reason);
        return false;
    }
    return true;
}

void MDAExportCSVAction::removePieces()
{
    for (const QMap<qint64, QString> &row : qAsConst(m_pieces)) {
        for (const QString &name : row)
            QFile::remove(name);
    }
    m_pieces.clear();
}

// Serves success and failure alike; the flag keeps the event from being closed again here or in
// the destructor.
void MDAExportCSVAction::finish()
{
    if (m_timingFinished)
        return;
    m_timingFinished = true;
    TimingLog::instance()->finish(QStringLiteral("mda-csv-export"), true);
}

// The stream is dropped before fail(), which discards the device under it.
void MDAExportCSVAction::failWith(const QString &reason)
{
    m_out.reset();
    removePieces();
    fail(tr("Export Error"), tr("Could not write the exported data to %1.\n%2").arg(fileName(), reason));
    finish();
}

#include "moc_mdaexportcsvaction.cpp"
