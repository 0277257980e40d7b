#include "profiler/gui/stacks/orqparallelstackviewexport.h"

#include "profiler/gui/stacks/energydatamodel.h"

#include <QVariant>
#include <QXmlStreamWriter>

void writeEnergyMetricElement(const QVariant &cell, QXmlStreamWriter &writer)
{
    if (cell.userType() != qMetaTypeId<EnergyDataModel>())
        return;
    const EnergyDataModel energy = cell.value<EnergyDataModel>();
    if (!energy.hasValue())
        return;
    writer.writeStartElement(QStringLiteral("metric"));
    writer.writeAttribute(QStringLiteral("name"), energy.name());
    writer.writeAttribute(QStringLiteral("unit"), EnergyDataModel::unitText(energy.unit()));
    writer.writeCharacters(QString::number(energy.valueIn(energy.unit()), 'g', 6));
    writer.writeEndElement();
}
