#pragma once

// What the sample tests share: reading texts into samples and items, a
// compact text of a CPU tree's counts, and backtrace chains.

#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/sample.h"
#include "protocol/replies/exception.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>

namespace SampleTesting {

// Reads the first element of `text` into `sample`.
inline bool readSample(Sample &sample, const QString &text, QString *errorText = nullptr)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    return sample.readXml(reader, errorText);
}

// Reads the first element of `text` into the item (the root of a tree).
inline bool readItem(PSVModelItem &item, const QString &text, QString *errorText = nullptr)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    return item.readXml(reader, errorText);
}

inline QString writtenItem(const PSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("tree"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

// "function[active,sleeping/activeMain,sleepingMain](children)", the
// root's function empty; metric maps as {ac:name=value} and {mt:...},
// footprints as #hash=counts.
inline QString countsText(const OrqPSVModelItem &item)
{
    const SampleCounts &c = item.sampleCounts();
    QString text = QStringLiteral("%1[%2,%3/%4,%5]")
                       .arg(item.position().function)
                       .arg(c.activeCores)
                       .arg(c.sleepingCores)
                       .arg(c.activeMainThreads)
                       .arg(c.sleepingMainThreads);
    const CompactScalarMetricMap all = item.compactMetrics();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        text += QStringLiteral("{ac:%1=%2}").arg(it.key(), it.value().value().toString());
    const CompactScalarMetricMap main = item.otherCompactMetrics();
    for (auto it = main.cbegin(); it != main.cend(); ++it)
        text += QStringLiteral("{mt:%1=%2}").arg(it.key(), it.value().value().toString());
    const FootprintCounts footprints = item.footprints();
    for (auto it = footprints.cbegin(); it != footprints.cend(); ++it)
        text += QStringLiteral("#%1=%2").arg(it.key()).arg(it.value().toString());
    QStringList children;
    for (PSVModelItem *child : item.children()) {
        if (auto *orq = dynamic_cast<OrqPSVModelItem *>(child))
            children << countsText(*orq);
    }
    if (!children.isEmpty())
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    return text;
}

// A backtrace chain: an empty root, then one frame per function, outermost
// first, each in "functions.c" at a line of its own.
inline std::shared_ptr<OrqPSVModelItem> chain(const QStringList &functions)
{
    auto root = std::make_shared<OrqPSVModelItem>();
    OrqPSVModelItem *item = root.get();
    int line = 1;
    for (const QString &function : functions)
        item = new OrqPSVModelItem(item, Position(function, QStringLiteral("functions.c"), line++, -1, 0), QString());
    return root;
}

// A "metric" element of one value.
inline QString metricElement(const QString &name, const QString &value)
{
    return QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"%2\" max=\"%2\" minRank=\"0\" maxRank=\"0\" sum=\"%2\" "
                          "exact=\"yes\" mean=\"%2\" var=\"0\" M2=\"0\"/>")
        .arg(name, value);
}

// The code of the Exception that `run` raises; 0 when it raises none.
inline int raisedCode(const std::function<void()> &run, QString *message = nullptr)
{
    try {
        run();
    } catch (Exception *error) {
        const std::unique_ptr<Exception> owned(error);
        if (message)
            *message = error->messages().value(0);
        return error->firstCode();
    }
    return 0;
}

} // namespace SampleTesting
