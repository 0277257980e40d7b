#pragma once

// The HDF5 export: one dataset named after the array expression ("/"
// written as "_", so the dataset stands at the file's root), of the HDF5
// type that the type text of one element maps to. The actor sends the type
// query; once the type is known the action has the actor ask for the whole
// slice as raw bytes, and each process's answer is written with hyperslab
// selections as it arrives. Answers of big-endian nodes are turned to this
// machine's byte order first.
//
// Every run must fill exactly the elements of its place in its block;
// anything else, like a failing HDF5 call, ends the export in "HDF5 Export
// Error" (shown once). The file is built beside the destination and takes
// its place only when every process's answer is in it; otherwise the old
// file stays as it was. Processes that will not answer (see the base)
// leave their elements at the fill value of a file that is written all the
// same, with a box naming them; when none answered, nothing is written.

#include "debugger/gui/arrays/mdaexportfileaction.h"
#include "protocol/replies/arrayexpression.h"
#include "protocol/replies/numberlist.h"

#include <QByteArray>
#include <QVector>

class ArrayBlock;
class ArrayRun;
class ArrayResponse;

class MDAExportHDF5Action : public MDAExportFileAction
{
    Q_OBJECT
    Q_DISABLE_COPY(MDAExportHDF5Action)

public:
    MDAExportHDF5Action(ActorBase *actor, const ArrayExpression &definition);
    // Closes what is open (dataspace, dataset, file); a file that did not
    // receive every answer is removed.
    ~MDAExportHDF5Action() override;

    bool open(const QString &fileName) override;
    bool setType(const QString &typeName) override;
    // No type, no data: the export fails and nothing is written.
    void typeQueryUnanswered(const ProcessSet &processes) override;
    void handleResponse(Command *command, Response *response) override;

    // The answers come from nodes of the other byte order (taken from the
    // session when the action is made).
    void setByteSwapped(bool swapped) { m_byteSwapped = swapped; }
    bool isByteSwapped() const { return m_byteSwapped; }

    // The dataset's name for an expression.
    static QByteArray datasetName(const QString &expression);
    // The raw bytes of a run's Base64 text, each `scalarSize` bytes turned
    // around when `swap` is set.
    static QByteArray decodeRunBytes(const QString &text, size_t scalarSize, bool swap);

protected:
    void endWithMissingProcesses() override;

private:
    bool createDataset(const ArrayResponse &answer);
    // Closes the file and puts it in place; false (after the box) when that
    // fails.
    bool completeFile();
    // Checks and decodes a run onto the pending write when it goes on from
    // where the pending one ends in the same block; otherwise writes the
    // pending runs first.
    // `from` and `to` are the block's corners in the dataset's order.
    bool writeRun(const QVector<hsize_t> &from, const QVector<hsize_t> &to, const ArrayRun &run);
    // Writes the pending runs with one selection and one H5Dwrite.
    bool flushRuns();
    // Adds the boxes from `s` to `e` in row order over the block to the
    // selection.
    bool selectRun(hid_t selection, const QVector<hsize_t> &from, const QVector<hsize_t> &to,
                   const QVector<hsize_t> &s, const QVector<hsize_t> &e);
    bool checkRun(const QVector<hsize_t> &from, const QVector<hsize_t> &to, const QVector<hsize_t> &s,
                  const QVector<hsize_t> &e, QString *reason) const;
    // The bytes of one element and of one scalar of it (half an element
    // of a complex type), asked of the library once for each element type.
    void elementSizes(size_t *element, size_t *scalar);
    // Index vectors in the dataset's order of dimensions.
    QVector<hsize_t> datasetOrder(const IndexVector &index) const;
    bool closeAll();
    void failWith(const QString &reason);

    ArrayExpression m_definition;
    // The file replaced, and the one built beside it (the same for a
    // device or a pipe, which is written directly).
    QString m_finalName;
    QString m_buildName;
    hid_t m_file = -1;
    hid_t m_dataspace = -1;
    hid_t m_dataset = -1;
    QVector<hsize_t> m_sizes;
    bool m_columnMajor = false;
    bool m_byteSwapped = false;
    bool m_finished = false;
    // Runs of one block, each starting where the one before ended, decoded
    // one after another and not yet written.
    struct PendingRuns
    {
        bool active = false;
        QVector<hsize_t> from, to, start, end;
        QByteArray bytes;
    };
    PendingRuns m_pending;
    hid_t m_sizedType = -1;
    size_t m_elementSize = 0;
    size_t m_scalarSize = 0;
};
