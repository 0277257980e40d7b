#pragma once

// The profiles that the benchmarks of opening a profile share: 100, 300 or
// 1,000 windows sampled from 10^5 processes, each window's CPU tree 41
// frames, written once per run in a temporary folder with the profile's own
// writer; and the floor of reading such a file at all.

#include "bench/benchsupport.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdlib>
#include <memory>

namespace smallprofile {

constexpr int Processes = 100000;
constexpr int Calls = 8;
constexpr int Lines = 4;

inline QString frame(const QString &function, const QString &file, int line, int cores, const QString &special = QString())
{
    return QStringLiteral("<node function=\"%1\" file=\"/src/app/%2\" line=\"%3\" library=\"app\"%4 active_cores=\"%5\" "
                          "active_main_threads=\"%5\">")
        .arg(function, file)
        .arg(line)
        .arg(special.isEmpty() ? QString() : QStringLiteral(" special=\"%1\"").arg(special))
        .arg(cores);
}

// One window: every process sampled once, spread over the lines.
inline QString window(int index)
{
    QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1000\" active_cores=\"%1\" active_main_threads=\"%1\">")
                       .arg(Processes);
    text += frame(QStringLiteral("main"), QStringLiteral("main.c"), 10, Processes, QStringLiteral("main"));
    for (int c = 0; c < Calls; ++c) {
        const int callCores = Processes / Calls;
        text += frame(QStringLiteral("phase_%1").arg(c), QStringLiteral("phase.c"), 20 + c, callCores);
        for (int l = 0; l < Lines; ++l) {
            text += frame(QStringLiteral("phase_%1").arg(c), QStringLiteral("phase.c"), 100 + l + (index + c) % 5,
                          callCores / Lines);
            text += QStringLiteral("</node>");
        }
        text += QStringLiteral("</node>");
    }
    return text + QStringLiteral("</node></sample>");
}

inline ScalarMetric uniform(const QString &name, qint64 value)
{
    ScalarMetric metric(0, name, MetricValue(value));
    metric.merge(ScalarMetric(Processes - 1, name, MetricValue(value)));
    return metric;
}

struct BenchFiles
{
    QTemporaryDir dir;
    QString profile;

    explicit BenchFiles(int windows)
    {
        ProfilerData::GatheredRun run;
        run.expectedSamples = windows;
        run.target = QStringLiteral("/src/app/app");
        run.targetProcs = Processes;
        run.nodes = 1000;
        run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        run.finishedTimestamp = run.timestamp.addSecs(1000);
        ProfilerData data(run);
        data.addWholeRunMetric(uniform(QStringLiteral("runtime_ms"), 1000000));
        data.addWholeRunMetric(uniform(QStringLiteral("num_samples"), windows));
        for (int w = 0; w < windows; ++w) {
            QXmlStreamReader reader(window(w));
            reader.readNextStartElement();
            auto sample = std::make_unique<Sample>();
            if (!sample->readXml(reader, nullptr))
                std::abort();
            data.addSample(sample.release());
        }
        profile = dir.filePath(QStringLiteral("large.orq"));
        if (!data.writeToFile(profile))
            std::abort();
    }
};

inline BenchFiles &files(int windows)
{
    return benchsupport::madeOnce<BenchFiles>(windows);
}

// The floor: the file read, inflated in one go and passed over token by
// token; the number of tokens.
inline qint64 readingFloor(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray packed = file.readAll();
    // The gzip trailer's length (the document is under 4 GiB here).
    const uchar *end = reinterpret_cast<const uchar *>(packed.constData()) + packed.size();
    const quint32 size = quint32(end[-4]) | quint32(end[-3]) << 8 | quint32(end[-2]) << 16 | quint32(end[-1]) << 24;
    const QByteArray xml = benchsupport::bareInflate(packed, size);
    QXmlStreamReader reader(xml);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return tokens;
}

} // namespace smallprofile
