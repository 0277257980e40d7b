#pragma once

// What the merged GPU tree tests share: samples that own the trees they are
// given, GPU kernel trees read from XML, and a compact text of a merged tree.

#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/sample.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"

#include <QList>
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

} // namespace GpuTreeTesting
