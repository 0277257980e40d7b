/*
 * Feeds the HDF5 export with answers whose runs are Base64 of raw element bytes, then reads the
 * file back through h5dump and compares type, dimensions and numbers. exportOf takes an export
 * through its whole course (open, set the type, name the processes, deliver, destroy) and returns
 * the dump, which dumpedDataset takes apart. Tests of failures go through the same steps by hand,
 * to look at the boxes and at the old file in between. The last tests call the decoder directly
 * and hold it against Qt's own Base64 reader. All files go to one temporary folder, so each test
 * uses file names of its own.
 */
#include "debugger/gui/arrays/hdf5types.h"
#include "debugger/gui/arrays/mdaexporthdf5action.h"
#include "debugger/gui/arrays/mdarrayactor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "config/kyrconfig.h"

#include "exporttesting.h"
#include "gui/actor.h"
#include "protocol/replies/whatisresponse.h"
#include "tests/support/testmain.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace ExportTesting;

namespace {

// A dataset as h5dump shows it: its type text, its dataspace line and its
// numbers in file order.
struct DumpedDataset
{
    // Stays false when the dump has no dataset of that name, as with the empty dump of a refused
    // export; the tests then print the dump they got.
    bool found = false;
    QString type;
    QString space;
    // Flat, whatever the shape: a complex element adds two numbers, so a 2 x 3 complex slice gives
    // twelve. Empty when the dump shows no data.
    QVector<double> values;
};

DumpedDataset dumpedDataset(const QString &dump, const QString &name)
{
    DumpedDataset dataset;
    const int start = dump.indexOf(QStringLiteral("DATASET \"%1\" {").arg(name));
    if (start < 0)
        return dataset;
    dataset.found = true;
    const int typeAt = dump.indexOf(QLatin1String("DATATYPE"), start);
    const int spaceAt = dump.indexOf(QLatin1String("DATASPACE"), start);
    const int dataAt = dump.indexOf(QLatin1String("DATA {"), spaceAt);
    // The offsets 8 and 9 are the lengths of the words DATATYPE and DATASPACE. Since simplified()
    // folds line breaks and indents into single blanks, a compound type that h5dump spreads over
    // several lines can be compared as one line.
    dataset.type = dump.mid(typeAt + 8, spaceAt - typeAt - 8).simplified();
    dataset.space = dump.mid(spaceAt + 9, dump.indexOf(QLatin1Char('\n'), spaceAt) - spaceAt - 9).simplified();
    if (dataAt < 0)
        return dataset;
    // The DATA block ends at the first line that closes the dataset.
    int depth = 0, end = dataAt + 5;
    // The start is the opening brace of "DATA {" itself, so the depth is 1 after the first
    // character and the loop stops at the matching brace. The braces around compound elements open
    // and close in between.
    for (; end < dump.size(); ++end) {
        if (dump.at(end) == QLatin1Char('{'))
            ++depth;
        else if (dump.at(end) == QLatin1Char('}') && --depth == 0)
            break;
    }
    // Takes whatever starts with a digit, after a sign or not, up to the end of its exponent, such
    // as 1e+300. Index prefixes like "(0,0):" would be read as numbers too, so the dump has to be
    // made without them.
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9][0-9.eE+-]*"));
    auto it = number.globalMatch(dump.mid(dataAt + 5, end - dataAt - 5));
    while (it.hasNext())
        dataset.values.append(it.next().captured().toDouble());
    return dataset;
}

// The bytes of the values as they lie in memory, as Base64. With bigEndian each value is turned
// round by itself: on a little-endian host the qint16 300 is 2c 01 in memory and becomes 01 2c.
// Complex data is passed as a vector of its parts, so real and imaginary keep their order.
template <typename T>
QString base64Of(const QVector<T> &values, bool bigEndian = false)
{
    QByteArray bytes(values.size() * int(sizeof(T)), Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i) {
        T value = values.at(i);
        if (bigEndian) {
            char raw[sizeof(T)];
            memcpy(raw, &value, sizeof(T));
            std::reverse(raw, raw + sizeof(T));
            memcpy(bytes.data() + i * int(sizeof(T)), raw, sizeof(T));
        } else {
            memcpy(bytes.data() + i * int(sizeof(T)), &value, sizeof(T));
        }
    }
    return QString::fromLatin1(bytes.toBase64());
}

// The same kind of run as a list of texts, but its text is one Base64 string, so the flags for
// blanks after commas and for quotes are both off.
ArrayRun bytesRun(const IndexVector &start, const IndexVector &end, const QString &base64)
{
    return ArrayRun(start, end, ArrayValues(base64, false, false), false);
}

// The index names follow from the number of bounds: three lower bounds give i, j and k, which have
// to be the names after "$" in the expression. Both bounds are inclusive, so 1 to 4 makes a
// dimension of 4.
ArrayExpression definitionOf(const QString &expression, const QVector<qint64> &mins, const QVector<qint64> &maxs)
{
    QStringList replacees;
    for (int i = 0; i < mins.size(); ++i)
        replacees.append(QString(QLatin1Char('i' + i)));
    return ArrayExpression(expression, replacees, 0, mins, maxs, {}, false, {}, {}, QString(), QString());
}

// Ranks 0 to count - 1: exportOf passes the number of its answers, so a test must answer for
// exactly these ranks, in whatever order.
ProcessSet rankRange(int count)
{
    ProcessSet set;
    set.addRange(0, count);
    return set;
}

} // namespace

class TestMDAExportHDF5Action : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_h5dump;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString dump(const QString &file)
    {
        QProcess process;
        // -y leaves out the index prefixes that would be taken for numbers, -w 0 asks for the
        // widest lines, and 17 significant digits bring a double back exactly, so the tests can
        // compare without a tolerance.
        process.start(m_h5dump, { "-y", "-w", "0", "-m", "%.17g", file });
        // A dump that fails is only reported here. The text returned then lacks the dataset, and
        // the calling test fails on that.
        if (!process.waitForFinished(TestSupport::scaledTimeout(60000)) || process.exitCode() != 0)
            qWarning("h5dump: %s", process.readAllStandardError().constData());
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // An export of `definition` as type `type`, fed the answers, then
    // destroyed as the system model destroys it.
    QString exportOf(const ArrayExpression &definition, const QString &type,
                     const QList<QExplicitlySharedDataPointer<ArrayResponse>> &answers, const QString &name,
                     bool byteSwapped = false)
    {
        Actor actor;
        auto *action = new MDAExportHDF5Action(&actor, definition);
        action->setByteSwapped(byteSwapped);
        const QString file = path(name);
        // A refused file or type gives an empty text, which holds no dataset. The action is left
        // to the actor, which goes out of scope here.
        if (!action->open(file))
            return QString();
        if (!action->setType(type))
            return QString();
        action->addExpectedProcesses(rankRange(answers.size()));
        for (const auto &answer : answers)
            deliver(action, answer);
        // Must come before the dump: h5dump may only see the file when the export is through with
        // it.
        delete action;
        return dump(file);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_h5dump = TestSupport::findProgram(QStringLiteral("h5dump"));
    }

    void init()
    {
        // Stands before each test, so without h5dump the tests that never run it, such as those of
        // the decoder, do not run either.
        if (m_h5dump.isEmpty())
            SKIP_FOR_MISSING_PROGRAM("h5dump (Debian package hdf5-tools) is needed to read the files back");
    }

    // Boxes left over from one test would be counted by the next one that expects exactly one or
    // none.
    void cleanup() { dropQueuedBoxes(); }

    // A 4 x 5 int slice in one block of four runs: the second is the run
    // from (1, 3) to (3, 1) that takes parts of three rows, the third a
    // single element.
    void intSliceInOneBlock()
    {
        QVector<qint32> values;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 5; ++j)
                values.append(100 * i + j);
        }
        // Place (i, j) is element 5 i + j of the values. The runs cover elements 0 to 7, 8 to 16,
        // 17, and 18 to 19: (1, 3) is 8 and (3, 1) is 16, hence nine elements in the second.
        const auto answerOf = answer(0, { block(0, index({ 0, 0 }), index({ 3, 4 }),
                                                { bytesRun(index({ 0, 0 }), index({ 1, 2 }), base64Of(values.mid(0, 8))),
                                                  bytesRun(index({ 1, 3 }), index({ 3, 1 }), base64Of(values.mid(8, 9))),
                                                  bytesRun(index({ 3, 2 }), index({ 3, 2 }),
                                                           base64Of(values.mid(17, 1))),
                                                  bytesRun(index({ 3, 3 }), index({ 3, 4 }),
                                                           base64Of(values.mid(18, 2))) }) });
        const QString text =
            exportOf(definitionOf("a[$i][$j]", { 0, 0 }, { 3, 4 }), QStringLiteral("int"), { answerOf }, "int.h5");
        const DumpedDataset dataset = dumpedDataset(text, QStringLiteral("a[$i][$j]"));
        QVERIFY2(dataset.found, qPrintable(text));
        QCOMPARE(dataset.type, QStringLiteral("H5T_STD_I32LE"));
        QCOMPARE(dataset.space, QStringLiteral("SIMPLE { ( 4, 5 ) / ( 4, 5 ) }"));
        QVector<double> expected;
        for (qint32 value : values)
            expected.append(value);
        QCOMPARE(dataset.values, expected);
        QVERIFY(queuedBoxes().isEmpty());
    }

    // Four ranks answer sub-boxes of a 2 x 4 x 6 slice whose "from" is not 0
    // past the first dimension; one rank's box comes in two runs.
    void doubleSubBoxesOfFourRanks()
    {
        // Each index has its own digits, so a misplaced value shows where it came from: (1, 2, 3)
        // gives 10203.125. The fraction 0.125 is exact in binary, so it survives the way through
        // the dump.
        auto valueAt = [](quint64 i, quint64 j, quint64 k) { return 10000.0 * i + 100.0 * j + k + 0.125; };
        // Lists a box with the last index running fastest and both corners included: from (0, 0,
        // 3) to (1, 1, 5) that is 2 x 2 x 3, or 12 values.
        auto boxValues = [&](const IndexVector &from, const IndexVector &to) {
            QVector<double> values;
            for (quint64 i = from[0]; i <= to[0]; ++i)
                for (quint64 j = from[1]; j <= to[1]; ++j)
                    for (quint64 k = from[2]; k <= to[2]; ++k)
                        values.append(valueAt(i, j, k));
            return values;
        };
        QList<QExplicitlySharedDataPointer<ArrayResponse>> answers;
        // The boxes fill the slice without overlap: the second dimension is cut before 2 and the
        // third before 3, so each rank holds both planes of the first.
        const IndexVector corners[4][2] = { { { 0, 0, 0 }, { 1, 1, 2 } }, { { 0, 0, 3 }, { 1, 1, 5 } },
                                            { { 0, 2, 0 }, { 1, 3, 2 } }, { { 0, 2, 3 }, { 1, 3, 5 } } };
        for (int rank : { 3, 1, 0, 2 }) {
            const IndexVector &from = corners[rank][0];
            const IndexVector &to = corners[rank][1];
            QList<ArrayRun> runs;
            if (rank == 3) {
                // A run steps through its block, not through the whole slice. The first six of the
                // twelve values end at (0, 3, 5), and the next place is (1, 2, 3), the start of
                // the second plane of this box, not (1, 0, 0).
                const IndexVector middle = { 0, 3, 5 }, next = { 1, 2, 3 };
                const QVector<double> all = boxValues(from, to);
                runs = { bytesRun(from, middle, base64Of(all.mid(0, 6))), bytesRun(next, to, base64Of(all.mid(6))) };
            } else {
                runs = { bytesRun(from, to, base64Of(boxValues(from, to))) };
            }
            answers.append(answer(rank, { block(rank, from, to, runs) }));
        }
        // The bounds start at 1 while the corners above start at 0: places in an answer are
        // offsets from the lower bounds.
        const QString text = exportOf(definitionOf("t[$i][$j][$k]", { 1, 1, 1 }, { 2, 4, 6 }), "double", answers,
                                      "subboxes.h5");
        const DumpedDataset dataset = dumpedDataset(text, QStringLiteral("t[$i][$j][$k]"));
        QVERIFY2(dataset.found, qPrintable(text));
        QCOMPARE(dataset.type, QStringLiteral("H5T_IEEE_F64LE"));
        QCOMPARE(dataset.space, QStringLiteral("SIMPLE { ( 2, 4, 6 ) / ( 2, 4, 6 ) }"));
        QCOMPARE(dataset.values, boxValues({ 0, 0, 0 }, { 1, 3, 5 }));
        QVERIFY(queuedBoxes().isEmpty());
    }

    void complexDoubleSlice()
    {
        // Six elements make twelve doubles, the two parts of an element next to each other: (1, 2)
        // adds 1.5 and -2.25.
        QVector<double> parts;  // real and imaginary of (i, j)
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 3; ++j)
                parts << i + 0.5 << -(j + 0.25);
        }
        const auto answerOf = answer(0, { block(0, index({ 0, 0 }), index({ 1, 2 }),
                                                { bytesRun(index({ 0, 0 }), index({ 1, 2 }), base64Of(parts)) }) });
        const QString text = exportOf(definitionOf("z[$i][$j]", { 0, 0 }, { 1, 2 }), "complex double", { answerOf },
                                      "complex.h5");
        const DumpedDataset dataset = dumpedDataset(text, QStringLiteral("z[$i][$j]"));
        QVERIFY2(dataset.found, qPrintable(text));
        QCOMPARE(dataset.type,
                 QStringLiteral("H5T_COMPOUND { H5T_IEEE_F64LE \"real\"; H5T_IEEE_F64LE \"imaginary\"; }"));
        QCOMPARE(dataset.space, QStringLiteral("SIMPLE { ( 2, 3 ) / ( 2, 3 ) }"));
        QCOMPARE(dataset.values, parts);
    }

    // Answers of big-endian nodes are turned round before they are written.
    void bigEndianAnswer_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("hdf5Type");
        // The expected file types are little-endian although the answer is not: the bytes are
        // turned to the order of the host, and the dataset has the host's type.
        QTest::newRow("double") << "double" << "H5T_IEEE_F64LE";
        QTest::newRow("INTEGER*2") << "INTEGER*2" << "H5T_STD_I16LE";
        QTest::newRow("COMPLEX*8") << "COMPLEX*8"
                                   << "H5T_COMPOUND { H5T_IEEE_F32LE \"real\"; H5T_IEEE_F32LE \"imaginary\"; }";
    }

    void bigEndianAnswer()
    {
        QFETCH(QString, type);
        QFETCH(QString, hdf5Type);
        QVector<double> expected;
        QString bytes;
        if (type == QLatin1String("double")) {
            expected = { 1.5, -2.25, 1e300, 3.0 };
            bytes = base64Of(expected, true);
        } else if (type == QLatin1String("INTEGER*2")) {
            // Values that show a missing swap: 32767 is 7f ff in big-endian order and would read
            // as -129 on a little-endian host.
            const QVector<qint16> values = { 1, -2, 300, 32767 };
            for (qint16 v : values)
                expected.append(v);
            bytes = base64Of(values, true);
        } else {
            // Eight floats are four COMPLEX*8 elements. The swap has to work on parts of 4 bytes;
            // turning the 8 bytes of an element round as one would also exchange real and
            // imaginary.
            const QVector<float> values = { 1.5f, -2.0f, 0.25f, 8.0f, -1.0f, 2.0f, 3.5f, 4.0f };
            for (float v : values)
                expected.append(v);
            bytes = base64Of(values, true);
            expected.resize(4 * 2);
        }
        const auto answerOf = answer(0, { block(0, index({ 0 }), index({ 3 }),
                                                { bytesRun(index({ 0 }), index({ 3 }), bytes) }) });
        const QString text =
            exportOf(definitionOf("v[$i]", { 0 }, { 3 }), type, { answerOf }, "big" + type + ".h5", true);
        const DumpedDataset dataset = dumpedDataset(text, QStringLiteral("v[$i]"));
        QVERIFY2(dataset.found, qPrintable(text));
        QCOMPARE(dataset.type, hdf5Type);
        QCOMPARE(dataset.space, QStringLiteral("SIMPLE { ( 4 ) / ( 4 ) }"));
        QCOMPARE(dataset.values, expected);
    }

    // "/" would name a group; the dataset stands at the root.
    void slashInTheExpression()
    {
        const QVector<double> values = { 0.5, 1.0, 1.5 };
        const auto answerOf = answer(0, { block(0, index({ 0 }), index({ 2 }),
                                                { bytesRun(index({ 0 }), index({ 2 }), base64Of(values)) }) });
        const QString text =
            exportOf(definitionOf("a[$i]/2", { 0 }, { 2 }), "double", { answerOf }, "slash.h5");
        // The line of the root group stands directly before the dataset, which shows that no group
        // "a[$i]" was made in between.
        QVERIFY2(text.contains("GROUP \"/\" {\n   DATASET \"a[$i]_2\" {"), qPrintable(text));
        QCOMPARE(dumpedDataset(text, QStringLiteral("a[$i]_2")).values, values);
        QVERIFY(queuedBoxes().isEmpty());
    }

    void columnMajorAnswerTurnsTheDimensions()
    {
        // An answer without blocks is enough, since the dataset takes its shape from the bounds
        // and the order. HDF5 lets the last dimension run fastest, a column-major array its first,
        // so 3, 4, 5 is stored as 5, 4, 3 and the elements can stay in the order they came.
        const auto answerOf = answer(0, {}, true);
        const QString text =
            exportOf(definitionOf("c($i,$j,$k)", { 1, 1, 1 }, { 3, 4, 5 }), "REAL*8", { answerOf }, "columns.h5");
        QCOMPARE(dumpedDataset(text, QStringLiteral("c($i,$j,$k)")).space,
                 QStringLiteral("SIMPLE { ( 5, 4, 3 ) / ( 5, 4, 3 ) }"));
    }

    // A run whose bytes are not the elements of its place in its block, or
    // whose place is outside it, ends the export in one "HDF5 Export Error";
    // the old file stays as it was.
    void runThatDisagreesWithItsBox_data()
    {
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<IndexVector>("runEnd");
        QTest::addColumn<IndexVector>("blockTo");
        // One full row of the 2 x 5 slice of ints, 20 bytes. The rows below offer 16, 40 and 19
        // bytes for those five places, then places that do not fit.
        const QVector<qint32> five = { 1, 2, 3, 4, 5 };
        QTest::newRow("too few bytes") << base64Of(five.mid(0, 4)) << index({ 0, 4 }) << index({ 0, 4 });
        QTest::newRow("too many bytes") << base64Of(five + five) << index({ 0, 4 }) << index({ 0, 4 });
        QTest::newRow("part of an element")
            << QString::fromLatin1(QByteArray::fromBase64(base64Of(five).toLatin1()).left(19).toBase64())
            << index({ 0, 4 }) << index({ 0, 4 });
        // The run ends at column 4 but its block already ends at column 3, although the array
        // itself has the column.
        QTest::newRow("outside its block") << base64Of(five) << index({ 0, 4 }) << index({ 0, 3 });
        // Run and block agree with each other here, but both reach column 5 and the slice ends at
        // column 4.
        QTest::newRow("outside the array") << base64Of(five) << index({ 0, 5 }) << index({ 0, 5 });
    }

    void runThatDisagreesWithItsBox()
    {
        QFETCH(QString, bytes);
        QFETCH(IndexVector, runEnd);
        QFETCH(IndexVector, blockTo);
        const QString file = path(QStringLiteral("refused.h5"));
        QVERIFY(TestSupport::writeFile(file, "old"));
        Actor actor;
        auto *action = new MDAExportHDF5Action(&actor, definitionOf("r[$i][$j]", { 0, 0 }, { 1, 4 }));
        QVERIFY(action->open(file));
        QVERIFY(action->setType(QStringLiteral("int")));
        action->addExpectedProcesses(rankRange(2));
        deliver(action, answer(0, { block(0, index({ 0, 0 }), blockTo,
                                          { bytesRun(index({ 0, 0 }), runEnd, bytes) }) }));
        // Arrives after the export has failed. In the first three rows it is as wrong as the first
        // answer, in the last two it fits its box; neither may add a second box or bring the
        // export back to life.
        deliver(action, answer(1, { block(1, index({ 1, 0 }), index({ 1, 4 }),
                                          { bytesRun(index({ 1, 0 }), index({ 1, 4 }), bytes) }) }));
        QVERIFY(action->hasFailed());
        const QStringList boxes = queuedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("HDF5 Export Error|"), qPrintable(boxes.first()));
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(file), QByteArray("old"));
        // The pattern and the hidden files take in a temporary file made beside the destination,
        // which must be gone with the action.
        QCOMPARE(QDir(m_dir.path()).entryList({ "*refused*" }, QDir::Files | QDir::Hidden),
                 QStringList{ "refused.h5" });
    }

    // A failing HDF5 call is shown with what the library said about it.
    void failingDatasetCreation()
    {
        Actor actor;
        auto *action = new MDAExportHDF5Action(&actor, definitionOf("", { 0 }, { 1 }));
        const QString file = path(QStringLiteral("unnamed.h5"));
        QVERIFY(action->open(file));
        QVERIFY(action->setType(QStringLiteral("double")));
        action->addExpectedProcesses(ProcessSet(0));
        // No blocks are needed: opening and setting the type have succeeded, and the failure comes
        // with this answer, when the dataset is to be created.
        deliver(action, answer(0, {}));
        QVERIFY(action->hasFailed());
        const QStringList boxes = queuedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("HDF5 Export Error|H5Dcreate2 failed: "), qPrintable(boxes.first()));
        delete action;
        // There was no file under this name before, so a failed export must not leave one, not
        // even an empty or partial one.
        QVERIFY(!QFileInfo::exists(file));
    }

    // The type query hands the type over; a type without an HDF5 form ends
    // the export with its message and destroys it; nothing replaces the
    // old file.
    void typeQuery()
    {
        const QString file = path(QStringLiteral("typed.h5"));
        QVERIFY(TestSupport::writeFile(file, "old"));
        Actor actor;
        // A guarded pointer, because the export is destroyed by its own type query further down; a
        // plain pointer could not tell.
        QPointer<MDAExportHDF5Action> action = new MDAExportHDF5Action(&actor, definitionOf("p[$i]", { 0 }, { 1 }));
        QVERIFY(action->open(file));
        MDASetTypeAction *query = action->typeQueryAction();
        // The query is made once per export, and later calls give the same one.
        QCOMPARE(action->typeQueryAction(), query);
        QCOMPARE(query->target(), action.data());
        query->addExpectedProcesses(ProcessSet(0));
        WhatisResponse whatis;
        whatis.setType(QStringLiteral("struct point"));
        whatis.setProcesses(ProcessSet(0));
        query->addResponse(nullptr, &whatis);
        // Both happen within addResponse: the export is gone, while the query that was just called
        // lives on without a target. The query is then the test's to delete.
        QVERIFY(action.isNull());
        QVERIFY(!query->target());
        QCOMPARE(queuedBoxes(),
                 QStringList{ "HDF5 Export Error|HDF5 export only supports basic types like int, double, INTEGER, "
                              "REAL, etc." });
        delete query;
        QCOMPARE(TestSupport::fileContentsOf(file), QByteArray("old"));
        QCOMPARE(QDir(m_dir.path()).entryList({ "*typed*" }, QDir::Files | QDir::Hidden),
                 QStringList{ "typed.h5" });

        // A known type is kept; the query goes with its export.
        auto *kept = new MDAExportHDF5Action(&actor, definitionOf("p[$i]", { 0 }, { 1 }));
        // Nothing was opened for this export: setting a type does not need a file.
        QPointer<MDASetTypeAction> keptQuery = kept->typeQueryAction();
        QVERIFY(kept->setType(QStringLiteral("unsigned long long")));
        QCOMPARE(kept->elementType(), hid_t(H5T_NATIVE_ULLONG));
        QCOMPARE(kept->typeName(), QStringLiteral("unsigned long long"));
        delete kept;
        QVERIFY(keptQuery.isNull());

        // A query that goes first is forgotten by its export.
        auto *early = new MDAExportHDF5Action(&actor, definitionOf("p[$i]", { 0 }, { 1 }));
        // Deleting an export deletes its query, as just seen, so one that kept a pointer to a
        // query already gone would delete it a second time.
        delete early->typeQueryAction();
        QVERIFY(!early->hasTypeQuery());
        delete early;
    }

    // The file a link names is replaced whole, keeping its permissions;
    // the link stays.
    void replacesTheFileBehindALink()
    {
        const QString real = path(QStringLiteral("real.h5"));
        const QString link = path(QStringLiteral("link.h5"));
        QVERIFY(TestSupport::writeFile(real, "old"));
        // Differs from what a newly made file usually gets, so the check fails if the new file
        // does not take over the old one's permissions.
        const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(real, permissions));
        QVERIFY(QFile::link(real, link));
        const QVector<double> values = { 2.5, 3.5 };
        const auto answerOf = answer(0, { block(0, index({ 0 }), index({ 1 }),
                                                { bytesRun(index({ 0 }), index({ 1 }), base64Of(values)) }) });
        const QString text = exportOf(definitionOf("w[$i]", { 0 }, { 1 }), "double", { answerOf }, "link.h5");
        QCOMPARE(dumpedDataset(text, QStringLiteral("w[$i]")).values, values);
        // Renaming the finished file onto the link would have put a plain file in its place and
        // left the old contents in real.h5.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(dumpedDataset(dump(real), QStringLiteral("w[$i]")).values, values);
        // Qt also reports what the current user may do, as separate flags. The mask leaves owner,
        // group and others, the bits that were set above.
        const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(real) & modeBits, permissions);
        // Exactly these two names may be left. With the System filter a link that points nowhere
        // would be listed as well.
        QCOMPARE(QDir(m_dir.path()).entryList({ "*real*", "*link*" }, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({ "link.h5", "real.h5" }));
    }

    // Within an array viewer the box belongs to its window.
    void boxesBelongToTheViewerWindow()
    {
        TestSupport::TemporaryHome home;
        KyrConfig config(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        MDArrayActor actor(nullptr, QStringLiteral("p[$i]"));
        auto *action = new MDAExportHDF5Action(&actor, definitionOf("p[$i]", { 0 }, { 1 }));
        QVERIFY(action->open(path(QStringLiteral("viewer.h5"))));
        // Called directly, a refused type returns false and queues the box but leaves the action
        // alive; it is the type query that destroys it. So the action is deleted by hand below.
        QVERIFY(!action->setType(QStringLiteral("LOGICAL")));
        const QList<QMessageBox *> boxes = actor.viewer()->findChildren<QMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("HDF5 Export Error"));
        QCOMPARE(boxes.first()->icon(), QMessageBox::Critical);
        // The box has the viewer's window as its parent and is still a window of its own, so the
        // search through the top-level widgets finds it too, once.
        QCOMPARE(queuedBoxes().size(), 1);
        delete boxes.first();
        delete action;
        // The export had been opened but never finished: opening alone must not create the
        // destination.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("viewer.h5"))));
    }

    void openFailsWithoutAFolder()
    {
        Actor actor;
        MDAExportHDF5Action action(&actor, definitionOf("p[$i]", { 0 }, { 1 }));
        QVERIFY(!action.open(path(QStringLiteral("no/such/folder/x.h5"))));
        // A folder and a device are refused at once, although both exist. The CSV exports do open
        // /dev/full and fail when they write.
        QVERIFY(!action.open(m_dir.path()));
        QVERIFY(!action.open(QStringLiteral("/dev/full")));
        QVERIFY(QFileInfo(m_dir.path()).isDir());

        // A file the user may not write is not replaced (the super-user may
        // write any file; the save tests meet that case as another user).
        const QString locked = path(QStringLiteral("locked.h5"));
        QVERIFY(TestSupport::writeFile(locked, "old"));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
        if (!QFileInfo(locked).isWritable()) {
            QVERIFY(!action.open(locked));
            QCOMPARE(TestSupport::fileContentsOf(locked), QByteArray("old"));
            // Even the refused attempt may not leave a temporary file, which would be hidden and
            // start with the name of the destination.
            QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral(".locked.h5*")}, QDir::Files | QDir::Hidden).isEmpty());
        }
    }

    // Runs written together only where one goes on from the last: out of
    // order and with a gap each lands in its place, the gap keeps the fill
    // value.
    void runsOutOfOrderAndWithAGap()
    {
        // None of these values is 0, so the fill value in the gap cannot be mistaken for an
        // element that was written.
        QVector<qint32> values;
        for (int i = 0; i < 20; ++i)
            values.append(7 * i + 1);
        // Elements 8 to 16 come before 0 to 7, then 18 and 19. Appending runs without looking at
        // their start would put the first nine at the front.
        const auto answerOf = answer(0, { block(0, index({ 0, 0 }), index({ 3, 4 }),
                                                { bytesRun(index({ 1, 3 }), index({ 3, 1 }), base64Of(values.mid(8, 9))),
                                                  bytesRun(index({ 0, 0 }), index({ 1, 2 }), base64Of(values.mid(0, 8))),
                                                  bytesRun(index({ 3, 3 }), index({ 3, 4 }),
                                                           base64Of(values.mid(18, 2))) }) });
        const QString text =
            exportOf(definitionOf("g[$i][$j]", { 0, 0 }, { 3, 4 }), QStringLiteral("int"), { answerOf }, "gap.h5");
        const DumpedDataset dataset = dumpedDataset(text, QStringLiteral("g[$i][$j]"));
        QVERIFY2(dataset.found, qPrintable(text));
        QVector<double> expected;
        // Element 17 is place (3, 2), which no run covers; it reads as 0, the default fill value.
        for (int i = 0; i < 20; ++i)
            expected.append(i == 17 ? 0 : values.at(i));
        QCOMPARE(dataset.values, expected);
    }

    // The run's bytes are those Qt's Base64 reader makes of the same text,
    // whether it is plain Base64 or not.
    void decodingAsQtReadsBase64()
    {
        // Complete and missing padding, padding in odd places, blanks and line breaks, and
        // characters outside Latin-1. The decoder has to agree with Qt on the bad texts as well as
        // on the good ones.
        QStringList texts = { "", "QQ==", "QUI=", "QUJD", "QR==", "QUJ", "Q", "Q===", "====", "QU=I", "=QUI",
                              "QU JD", "QUJD\n", "QU\u00e9JD", "QU\u4e2dJ", "-_AB", "QUJDRA==QUJD", "AAAA////+++/" };
        // A fixed seed gives the same texts in each run, so a failure can be repeated. The
        // arithmetic wraps at 32 bits on purpose, and the bytes are taken from bit 16 up because
        // the low bits of such a generator repeat quickly.
        quint32 seed = 12345;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int n = 0; n < 200; ++n) {
            QByteArray raw(int(next() % 40), Qt::Uninitialized);
            for (char &c : raw)
                c = char(next() >> 16);
            QString text = QString::fromLatin1(raw.toBase64());
            // Every fourth text gets one character replaced by an arbitrary 16-bit unit, which is
            // seldom a Base64 letter.
            if (n % 4 == 1 && !text.isEmpty())
                text[int(next() % uint(text.size()))] = QChar(ushort(next() >> 16));
            texts.append(text);
        }
        // Long texts, read sixteen or thirty-two letters at a time, with one
        // unit that is no letter (at the edges of the letters' ranges, or
        // above 255) at every place of the first blocks.
        const QString longText = QString::fromLatin1(QByteArray(150, '\xa7').toBase64()) + QStringLiteral("AAAA+/9z");
        // 150 bytes divide by 3, so they make 200 letters without padding and the eight letters
        // added behind them are still read. These include "+", "/" and a digit.
        texts.append(longText);
        // The printable ones lie next to the letter ranges: "@" before "A", "[" after "Z", ":"
        // after "9". The low bytes of 0x0141, 0x8041 and 0xff2b are "A", "A" and "+", so a decoder
        // that just cut units down to a byte would take them for letters.
        for (const ushort odd : { ushort('@'), ushort('['), ushort('`'), ushort('{'), ushort('.'), ushort(':'),
                                  ushort(','), ushort('*'), ushort('='), ushort(0x00ff), ushort(0x0141),
                                  ushort(0x8041), ushort(0xff2b), ushort(0) }) {
            // 72 places cover two blocks of 32 letters and the start of a third, so the odd unit
            // meets each position within a block.
            for (int at = 0; at < 72; ++at) {
                QString text = longText;
                text[at] = QChar(odd);
                texts.append(text);
            }
        }
        for (int n = 0; n < 100; ++n) {
            QByteArray raw(int(next() % 400), Qt::Uninitialized);
            for (char &c : raw)
                c = char(next() >> 16);
            texts.append(QString::fromLatin1(raw.toBase64()));
        }
        for (const QString &text : texts) {
            // Units above 255 turn into something that is no Base64 letter in toLatin1, and
            // fromBase64 skips it. That sets what the decoder must do with them.
            const QByteArray qt = QByteArray::fromBase64(text.toLatin1());
            QCOMPARE(MDAExportHDF5Action::decodeRunBytes(text, 8, false), qt);
            QByteArray swapped = qt;
            // Only whole pairs are swapped: of 5 bytes the last one stays where it is, and the
            // decoder has to leave it there too.
            for (int i = 0; i + 2 <= swapped.size(); i += 2)
                std::swap(swapped.data()[i], swapped.data()[i + 1]);
            QCOMPARE(MDAExportHDF5Action::decodeRunBytes(text, 2, true), swapped);
        }
    }

    void decodingSwapsEachMember()
    {
        // All eight bytes differ, so a swap over the wrong width or across the two values cannot
        // give the right numbers by chance.
        const QVector<quint32> values = { 0x01020304u, 0xa0b0c0d0u };
        const QByteArray swapped =
            MDAExportHDF5Action::decodeRunBytes(base64Of(values, true), sizeof(quint32), true);
        QCOMPARE(qFromUnaligned<quint32>(swapped.constData()), values[0]);
        QCOMPARE(qFromUnaligned<quint32>(swapped.constData() + 4), values[1]);
        // Without a swap the size is still that of the data: two values of 4 bytes, with nothing
        // added for the padding of the text.
        QCOMPARE(MDAExportHDF5Action::decodeRunBytes(base64Of(values), 4, false).size(), 8);
        QCOMPARE(MDAExportHDF5Action::datasetName(QStringLiteral("a/b/c")), QByteArray("a_b_c"));
    }
};

CORVETH_TEST_MAIN(TestMDAExportHDF5Action)
#include "tst_mdaexporthdf5action.moc"
