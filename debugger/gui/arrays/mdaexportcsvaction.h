#pragma once

// The CSV table export: the slice as the table shows it, one table row per
// line, values separated as the backend separated them. The answers of the
// processes come in any order, so each block is first written to a piece
// file of its own; the answer that completes the export joins the pieces
// into the destination, rows in the order of the blocks' first rows and
// blocks that start on the same row side by side (", " between them).
//
// Every piece file the action made is deleted when the action goes, so a
// finished, cancelled or failed export leaves none behind. A piece that
// cannot be made, written or read back ends the export in "Export Error";
// so does a process that does not answer with its blocks, since a table
// without them would show other cells in their places.

#include "debugger/gui/arrays/mdaexportfileaction.h"

#include <QMap>
#include <QString>

#include <memory>

class ArrayBlock;
class QTextStream;

class MDAExportCSVAction : public MDAExportFileAction
{
    Q_OBJECT
    Q_DISABLE_COPY(MDAExportCSVAction)

public:
    explicit MDAExportCSVAction(ActorBase *actor);
    ~MDAExportCSVAction() override;

    bool open(const QString &fileName) override;
    void handleResponse(Command *command, Response *response) override;

    // The piece files recorded so far: first row, then first column.
    const QMap<qint64, QMap<qint64, QString>> &pieces() const { return m_pieces; }

protected:
    void endWithMissingProcesses() override;

private:
    // Writes one block to a new piece file and records it; false (after
    // reporting) when the piece could not be written.
    bool writePiece(const ArrayBlock &block);
    static void writeBlockValues(const ArrayBlock &block, QTextStream &out);
    // Joins the recorded pieces into the destination.
    bool assemblePieces();
    void removePieces();
    void finish();
    void failWith(const QString &reason);

    std::unique_ptr<QTextStream> m_out;
    QMap<qint64, QMap<qint64, QString>> m_pieces;
    bool m_timingFinished = false;
};
