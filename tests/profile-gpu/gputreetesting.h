#pragma once

// What the merged GPU tree tests share: samples that own the trees they are
// given, GPU kernel trees read from XML, and a compact text of a merged tree.

#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/sample.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <vector>

namespace GpuTreeTesting {

// Samples kept alive for the life of the object, handed out as the list the
// tree builders take.
class SampleWindows
{
public:
    Sample *add()
    {
        m_owned.push_back(std::make_unique<Sample>());
        m_samples.append(m_owned.back().get());
        return m_owned.back().get();
    }
    const QList<Sample *> &list() const { return m_samples; }

private:
    std::vector<std::unique_ptr<Sample>> m_owned;
    QList<Sample *> m_samples;
};

// A GPU kernel tree read from the "gpu-profile" element of `xml`.
inline std::unique_ptr<GpuProfilePSVModelItem> gpuTree(const QString &xml)
{
    auto root = std::make_unique<GpuProfilePSVModelItem>();
    QXmlStreamReader reader(xml);
    QString error;
    if (!reader.readNextStartElement() || !root->readXml(reader, &error))
        qFatal("bad GPU tree in a test: %s", qPrintable(error));
    return root;
}

// "label(child, child)" for every node, where `label` says what one node
// shows; nodes without children have no parentheses.
template <typename Item>
QString treeText(const Item &item, const std::function<QString(const Item &)> &label)
{
    QString text = label(item);
    if (item.childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < item.childCount(); ++i)
        children.append(treeText(*static_cast<const Item *>(item.child(i)), label));
    return text + QLatin1Char('(') + children.join(QLatin1String(", ")) + QLatin1Char(')');
}

// A line of its own for each function name, the same in every window.
inline int kernelLineOf(const QString &function)
{
    int sum = 0;
    for (QChar c : function)
        sum += c.unicode();
    return 1 + sum % 1000;
}

// One window's tree under a program: each entry "function weight kind"
// becomes a child of the launch frame (in k.cu, at lineOf(function)); kind
// is "cuda" or nothing. The ancestors carry the total, as the sampler gives
// them.
inline QString kernelWindowXml(const QStringList &children)
{
    QString nodes;
    double total = 0;
    for (const QString &entry : children) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        nodes += QStringLiteral("<node function=\"%1\" file=\"k.cu\" line=\"%2\" process-hits=\"1\" kernel-hits=\"1\"%3"
                                " exec_dep=\"%4\"/>")
                     .arg(parts.at(0))
                     .arg(kernelLineOf(parts.at(0)))
                     .arg(parts.size() > 2 ? QStringLiteral(" special=\"%1\"").arg(parts.at(2)) : QString())
                     .arg(parts.at(1));
        total += parts.at(1).toDouble();
    }
    return QStringLiteral("<gpu-profile process-hits=\"1\" kernel-hits=\"1\" exec_dep=\"%2\">"
                          "<node function=\"/opt/app/bin/solver\" special=\"program\" process-hits=\"1\""
                          " kernel-hits=\"1\" exec_dep=\"%2\">"
                          "<node function=\"launch\" file=\"main.cu\" line=\"7\" process-hits=\"1\" kernel-hits=\"1\""
                          " exec_dep=\"%2\">%1</node></node></gpu-profile>")
        .arg(nodes)
        .arg(total);
}

// "key=value,key=value" with the short keys below; a value with a '.', an
// 'e' or "inf" is a double, any other an unsigned count.
inline QList<ScalarMetric> transferMetrics(const QString &text)
{
    static const QMap<QString, QString> metricNames{
        {QStringLiteral("hits"), QStringLiteral("orq_gpu_mem_hits")},
        {QStringLiteral("calls"), QStringLiteral("orq_gpu_mem_calls")},
        {QStringLiteral("bytes"), QStringLiteral("orq_gpu_mem_bytes")},
        {QStringLiteral("time"), QStringLiteral("orq_gpu_mem_time")},
        {QStringLiteral("maxb"), QStringLiteral("orq_gpu_mem_max_bytes")},
        {QStringLiteral("minb"), QStringLiteral("orq_gpu_mem_min_bytes")},
        {QStringLiteral("maxt"), QStringLiteral("orq_gpu_mem_max_time")},
        {QStringLiteral("mint"), QStringLiteral("orq_gpu_mem_min_time")},
    };
    QList<ScalarMetric> list;
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        Q_ASSERT(metricNames.contains(key));
        const bool isDouble = value.contains(QLatin1Char('.')) || value.contains(QLatin1Char('e'))
                              || value.contains(QLatin1String("inf"));
        list.append(ScalarMetric(0, metricNames.value(key),
                                 isDouble ? MetricValue(value.toDouble()) : MetricValue(value.toULongLong())));
    }
    return list;
}

// A node of a sample's tree.
inline ScalarMetricsPSVModelItem *transferSiteNode(PSVModelItem *parent, const QString &function, const QString &metricText,
                                int line = 0, quint64 address = 0)
{
    const Position position(function, line > 0 ? QStringLiteral("copy.c") : QString(), line > 0 ? line : -1, -1,
                            address);
    return new ScalarMetricsPSVModelItem(parent, position, QStringLiteral("libapp.so"), transferMetrics(metricText));
}

// A window's tree: the program, under it a "transfer" frame, under that one
// child per entry "function hits".
inline std::unique_ptr<ScalarMetricsPSVModelItem> transferWindowTree(const QStringList &children, quint64 address = 0)
{
    auto root = std::make_unique<ScalarMetricsPSVModelItem>();
    quint64 total = 0;
    for (const QString &entry : children)
        total += entry.section(QLatin1Char(' '), 1).toULongLong();
    const QString hits = QStringLiteral("hits=%1").arg(total);
    root->mergeScalarMetrics(ScalarMetricsPSVModelItem(nullptr, Position(), QString(), transferMetrics(hits)).scalarMetricMap());
    PSVModelItem *program = transferSiteNode(root.get(), QStringLiteral("/opt/app/bin/solver"), hits);
    PSVModelItem *transfer = transferSiteNode(program, QStringLiteral("transfer"), hits, 12, address);
    for (const QString &entry : children)
        transferSiteNode(transfer, entry.section(QLatin1Char(' '), 0, 0), QStringLiteral("hits=") + entry.section(QLatin1Char(' '), 1),
             20 + int(qHash(entry.section(QLatin1Char(' '), 0, 0)) % 100));
    return root;
}

// The launch frame of a kernel tree built from kernelWindowXml().
inline MultiSampleGpuPSVModelItem *launchNodeOf(const MultiSampleGpuPSVModelRootItem &root)
{
    return static_cast<MultiSampleGpuPSVModelItem *>(root.child(0)->child(0));
}

// The transfer frame of a tree built from transferWindowTree().
inline MultiSampleGpuMemoryTransferPSVModelItem *transferFrameOf(const MultiSampleGpuMemoryTransferPSVModelRootItem &root)
{
    return static_cast<MultiSampleGpuMemoryTransferPSVModelItem *>(root.child(0)->child(0));
}

} // namespace GpuTreeTesting
