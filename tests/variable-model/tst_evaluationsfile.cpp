// Evaluation files: the Evaluate model's top-level expressions with their
// settings written as UTF-8 XML and read back; what loading tolerates and
// what it refuses (leaving the model as it was); a save that cannot be
// written (a folder without write permission, or a file-size limit when
// running as root) reports it and keeps the old file.

#include "debugger/gui/variables/evaluationsfile.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "testmain.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Opening with WriteOnly truncates, so a second call on the same path replaces the earlier text.
// Empty text counts as success, since 0 bytes written equals its size. The file closes on return,
// before a test hands the path on.
bool writeEvaluationsText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Makes writes fail for root too, whom folder permissions don't stop. The limit holds for the
// whole process, so both it and the signal handler are put back before returning, and the save's
// result is kept in between.
bool saveWithFileSizeLimit(const VariableModel &model, const QString &path, rlim_t bytes, QString *error)
{
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error the save can report, so this must come before the limit is set.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit drops. A lowered hard limit could not be raised again without
    // privileges.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool saved = saveEvaluationsFile(model, path, error);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    return saved;
}

// Lists the names in row order and keeps duplicates and empty names, so comparing two lists also
// checks the number of rows and their order.
QStringList evaluationRowNames(const VariableModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.item(model.index(row, 0)).name();
    return names;
}

} // namespace

// The test functions share no state: each builds its own models and temporary folder, so they can
// run singly or in any order.
class TestEvaluationsFile : public QObject
{
    Q_OBJECT

private slots:
    void itemsRoundTripWithTheirSettings()
    {
        VariableModel model;
        model.setTaggedKeys(true);
        // The name used twice shows that rows, not names, carry the settings: row 1 gets the
        // vector and type override, row 2 the view mode. Its non-ASCII letters exercise the UTF-8
        // encoding.
        for (const QString &name : {QStringLiteral("plain"), QStringLiteral("größe"), QStringLiteral("größe")})
            model.appendExpression(name);
        model.setVector(model.index(1, 0), 8);
        model.setOverrideTypeAndLanguage(model.index(1, 0), QStringLiteral("vector<int> *"), 3);
        model.setViewMode(model.index(2, 0), 1);

        const QByteArray document = evaluationsDocument(model);
        QVERIFY2(document.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<evaluations>\n    <item "),
                 document.constData());
        QVERIFY(document.contains(QStringLiteral("name=\"größe\"").toUtf8()));
        // A row without settings is written with its name alone.
        QVERIFY(document.contains("<item name=\"plain\"/>"));
        // Language number 3 is stored as the word fortran, and the angle brackets of the type are
        // escaped to keep the XML well-formed.
        QVERIFY2(document.contains(
                     "vector=\"8\" overrideType=\"vector&lt;int&gt; *\" overrideLanguage=\"fortran\"/>"),
                 document.constData());
        QVERIFY(document.contains("viewMode=\"hexadecimal\"/>"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.def"));
        QString error;
        QVERIFY2(saveEvaluationsFile(model, path, &error), qPrintable(error));

        VariableModel loaded;
        loaded.setTaggedKeys(true);
        // Attached before loading, so that the count of 1 covers the whole load: three rows arrive
        // in one refresh, not one refresh per row.
        QSignalSpy refreshed(&loaded, &VariableModel::modelAboutToBeRefreshed);
        QVERIFY(loadEvaluationsFile(&loaded, path, &error));
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(evaluationRowNames(loaded), evaluationRowNames(model));
        const VariableItem second = loaded.item(loaded.index(1, 0));
        QCOMPARE(second.vector(), 8);
        QCOMPARE(second.overrideType(), QStringLiteral("vector<int> *"));
        QCOMPARE(second.overrideLanguage(), 3);
        QCOMPARE(loaded.item(loaded.index(2, 0)).viewMode(), 1);
        // Row 1 had no view mode stored and reads back as -1, although its namesake in row 2 has
        // 1.
        QCOMPARE(loaded.item(loaded.index(1, 0)).viewMode(), -1);
        QVERIFY(loaded.item(loaded.index(1, 0)).tag() != loaded.item(loaded.index(2, 0)).tag());
        // Saving the loaded model gives the same bytes, so nothing was lost, added or reordered on
        // the way.
        QCOMPARE(evaluationsDocument(loaded), document);
    }

    void loadingToleratesOddContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.def"));
        // The comment, the foreign element and the stray text yield no rows. The unreadable vector
        // falls back to 0, the view mode "default" to -1, and the item without a name becomes a
        // row with an empty name.
        QVERIFY(writeEvaluationsText(path, "<evaluations><!-- note --><other name=\"no\"/>text<item name=\"a\" vector=\"many\" "
                                "viewMode=\"default\"/><item/></evaluations>"));
        VariableModel model;
        QString error;
        QVERIFY(loadEvaluationsFile(&model, path, &error));
        QCOMPARE(evaluationRowNames(model), QStringList({"a", ""}));
        QCOMPARE(model.item(model.index(0, 0)).vector(), 0);
        QCOMPARE(model.item(model.index(0, 0)).viewMode(), -1);
        // Fallback values are not written back: the row is saved with its name only.
        QVERIFY(evaluationsDocument(model).contains("<item name=\"a\"/>"));

        QVERIFY(writeEvaluationsText(path, "<evaluations/>"));
        // An evaluations root without items is a valid file, and loading replaces rather than
        // appends: the two rows from before are gone.
        QVERIFY(loadEvaluationsFile(&model, path, &error));
        QCOMPARE(model.rowCount(), 0);
    }

    void whatIsNoEvaluationsFileIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The root element decides, even when the items inside would be readable.
        QTest::newRow("other root") << QByteArray("<breakpoints><item name=\"x\"/></breakpoints>");
        QTest::newRow("not XML") << QByteArray("item name=x");
        QTest::newRow("empty") << QByteArray();
    }
    void whatIsNoEvaluationsFileIsRefusedAndChangesNothing()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("foreign.def"));
        QVERIFY(writeEvaluationsText(path, content));
        VariableModel model;
        model.appendExpression(QStringLiteral("kept"));
        QString error;
        QVERIFY(!loadEvaluationsFile(&model, path, &error));
        QCOMPARE(error, QStringLiteral("foreign.def is not an evaluations file."));
        QCOMPARE(evaluationRowNames(model), QStringList{QStringLiteral("kept")});

        // A file that can't be opened gives a different message: it starts with the full path,
        // while the one for foreign content names the file without its folder.
        QVERIFY(!loadEvaluationsFile(&model, dir.filePath(QStringLiteral("missing.def")), &error));
        QVERIFY2(error.startsWith(dir.filePath(QStringLiteral("missing.def")) + QStringLiteral(": ")),
                 qPrintable(error));
    }

    void aSaveThatCannotBeWrittenSaysSo()
    {
        VariableModel model;
        model.appendExpression(QStringLiteral("x"));
        QString error;
        // On Linux this device can be opened but fails writes with "no space left".
        QVERIFY(!saveEvaluationsFile(model, QStringLiteral("/dev/full"), &error));
        // The prefix is 11 characters long, so a longer message must also carry a reason.
        QVERIFY2(error.startsWith(QStringLiteral("/dev/full: ")) && error.size() > 11, qPrintable(error));
        QFileInfo device(QStringLiteral("/dev/full"));
        // The device must still be there and not have been replaced by a regular file.
        QVERIFY(device.exists() && !device.isFile());
    }

    void aFolderThatCannotBeWrittenKeepsTheOldFile()
    {
        VariableModel model;
        model.appendExpression(QStringLiteral("x"));
        QString error;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.def"));
        QVERIFY(writeEvaluationsText(path, "<evaluations/>"));
        // Without write permission on the folder, no file can be created or renamed in it; old.def
        // keeps its own permissions.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        bool saved = saveEvaluationsFile(model, path, &error);
        // Write permission returns before any check can leave the function, so the temporary
        // folder can be removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (saved) {
            // Root writes into a read-only folder, so make the write itself
            // fail instead: no file of this process may grow past 8 bytes.
            QVERIFY(writeEvaluationsText(path, "<evaluations/>"));
            // The 8 bytes are fewer than the XML declaration alone needs, so no complete document
            // fits.
            saved = saveWithFileSizeLimit(model, path, 8, &error);
        }
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // Holds on both routes, as the old text was written again before the second attempt.
        QCOMPARE(old.readAll(), QByteArray("<evaluations/>"));
    }
};

CORVETH_TEST_MAIN(TestEvaluationsFile)
#include "tst_evaluationsfile.moc"
