// The installation's example profiles as a user meets them: explored as the
// window explores a profile (the whole run selected, its metric graphs
// built), each exports to JSON with every value and no warning, and saved
// unchanged it writes the document it was read from, whatever order the
// program's hashes iterate in; the staged ones name sources that are where
// the build put them and carry the node data a run records.

#include "messagecapture.h"
#include "profilefiletesting.h"
#include "portal/portal.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/examples/exampleprofiles.h"
#include "profiler/examples/generatorsession.h"
#include "profiler/gui/orqviewmode.h"
#include "profiler/gui/profilerdataselection.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ProfileFileTesting;
using namespace TestSupport;

namespace {

// The profile explored as the window explores it: the whole run selected
// in the view mode exploring chooses, then exported.
QByteArray exploreAndExport(ProfilerData *data)
{
    OrqNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    const bool openMp = data->hasThreadActivity() && data->hasOmpRegions();
    selection.setViewMode(openMp ? OrqViewMode::OpenMPView : OrqViewMode::MainThreadOnlyView);
    selection.setProfilerData(data);
    const QByteArray json = ProfileJsonExporter(&selection).toJson();
    selection.setProfilerData(nullptr);
    return json;
}

// The first line where the two texts differ, for a failure message.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> left = a.split('\n');
    const QList<QByteArray> right = b.split('\n');
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const QByteArray l = left.value(i);
        const QByteArray r = right.value(i);
        if (l != r)
            return QStringLiteral("line %1:\n  read:  %2\n  saved: %3")
                .arg(i + 1)
                .arg(QString::fromUtf8(l.trimmed()), QString::fromUtf8(r.trimmed()));
    }
    return QString();
}

} // namespace

class TestExampleProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void exploredAndSavedUnchangedWritesTheDocumentItRead_data() { exampleRows(); }
    void exploredAndSavedUnchangedWritesTheDocumentItRead();
    void exportsEveryValueWithoutWarnings_data() { exampleRows(); }
    void exportsEveryValueWithoutWarnings();
    void theStagedExamplesFindTheirSourcesBesideThem_data();
    void theStagedExamplesFindTheirSourcesBesideThem();

private:
    // One row per example profile the build writes.
    void exampleRows();

    QTemporaryDir m_root;
    QList<ExampleProfiles::Entry> m_entries;
};

void TestExampleProfiles::initTestCase()
{
    // Gathered as the build gathers them.
    GeneratorSession::fixHashOrder();
    QVERIFY(m_root.isValid());
    Portal::localPortal(true);
    m_entries = ExampleProfiles::all(m_root.path());
}

void TestExampleProfiles::exampleRows()
{
    QTest::addColumn<int>("entry");
    for (int i = 0; i < m_entries.size(); ++i)
        QTest::newRow(qPrintable(m_entries.at(i).path)) << i;
}

void TestExampleProfiles::exploredAndSavedUnchangedWritesTheDocumentItRead()
{
    QFETCH(int, entry);
    QString error;
    const std::unique_ptr<ProfilerData> gathered = m_entries.at(entry).gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const QByteArray written = ProfileFileWriter::document(*gathered);
    // Another run of the program hashes with another seed: a few of them.
    for (int seed = 1; seed <= 4; ++seed) {
        qSetGlobalQHashSeed(seed);
        const ReadResult read = readDocument(written);
        QVERIFY2(read.ok, qPrintable(read.error));
        exploreAndExport(read.profile.get());
        const QByteArray saved = ProfileFileWriter::document(*read.profile);
        QVERIFY2(withoutBuildInfo(saved) == withoutBuildInfo(written),
                 qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(firstDifference(written, saved))));
    }
    GeneratorSession::fixHashOrder();
}

void TestExampleProfiles::exportsEveryValueWithoutWarnings()
{
    QFETCH(int, entry);
    QString error;
    const std::unique_ptr<ProfilerData> gathered = m_entries.at(entry).gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const ReadResult read = readDocument(ProfileFileWriter::document(*gathered));
    QVERIFY2(read.ok, qPrintable(read.error));
    QByteArray json;
    QStringList warnings;
    {
        MessageCapture messages;
        json = exploreAndExport(read.profile.get());
        warnings = messages.warnings();
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.mid(0, 3).join(QLatin1Char('\n'))));
    const QJsonObject document = QJsonDocument::fromJson(json).object();
    const QJsonObject samples = document.value(QStringLiteral("samples")).toObject();
    const int windows = samples.value(QStringLiteral("count")).toInt();
    QVERIFY(windows > 0);
    const QJsonObject metrics = samples.value(QStringLiteral("metrics")).toObject();
    QVERIFY(!metrics.isEmpty());
    for (auto metric = metrics.constBegin(); metric != metrics.constEnd(); ++metric) {
        const QJsonObject series = metric.value().toObject();
        for (auto statistic = series.constBegin(); statistic != series.constEnd(); ++statistic) {
            const QJsonArray values = statistic.value().toArray();
            QCOMPARE(values.size(), windows);
            for (int i = 0; i < values.size(); ++i)
                QVERIFY2(values.at(i).isDouble(), qPrintable(QStringLiteral("%1 %2[%3] is not a number")
                                                                 .arg(metric.key(), statistic.key())
                                                                 .arg(i)));
        }
    }
    // The node data every run records.
    const QJsonObject info = document.value(QStringLiteral("info")).toObject();
    QVERIFY(info.value(QStringLiteral("metrics")).toObject().value(QStringLiteral("num_cores_per_node")).isObject());
}

void TestExampleProfiles::theStagedExamplesFindTheirSourcesBesideThem_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("sources");
    QTest::newRow("slow") << "examples/slow.orq" << "examples";
    QTest::newRow("wave_openmp") << "orq/frontend/screenshots/wave_openmp.orq" << "examples";
}

void TestExampleProfiles::theStagedExamplesFindTheirSourcesBesideThem()
{
    QFETCH(QString, profile);
    QFETCH(QString, sources);
    const QDir stage(stageDirectory());
    const std::unique_ptr<ProfilerData> data = ProfilerData::loadFromFile(stage.filePath(profile));
    QVERIFY(data);
    QStringList files = data->files().values() + data->sourceFiles().values();
    files.removeAll(QString());
    QVERIFY(!files.isEmpty());
    for (const QString &file : qAsConst(files)) {
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(stage.filePath(sources)).absoluteFilePath());
    }
    // The processes and cores window tells the node's cores.
    QVERIFY(data->hasValidMetric(QStringLiteral("num_cores_per_node")));
    QVERIFY(data->scalarMetric(QStringLiteral("num_cores_per_node")).max().toInt64() > 0);
    QVERIFY(data->hasValidMetric(QStringLiteral("num_physical_cores_per_node")));
    QVERIFY(data->scalarMetric(QStringLiteral("num_physical_cores_per_node")).max().toInt64() > 0);
}

CORVETH_TEST_MAIN(TestExampleProfiles)
#include "tst_exampleprofiles.moc"
