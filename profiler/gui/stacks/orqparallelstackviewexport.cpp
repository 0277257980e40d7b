/*
 * Writes a single energy cell into the XML export, and shrinks to an empty function in a build
 * that has no energy data header.
 */
#include "profiler/gui/stacks/orqparallelstackviewexport.h"

#if __has_include("profiler/gui/stacks/energydatamodel.h")
#include "profiler/gui/stacks/energydatamodel.h"
#define TMP_HAVE_ENERGY 1
#endif

#include <QVariant>
#include <QXmlStreamWriter>

void writeEnergyMetricElement(const QVariant &cell, QXmlStreamWriter &writer)
{
#ifndef TMP_HAVE_ENERGY
    Q_UNUSED(cell); Q_UNUSED(writer); return;
#else
    // The type is tested first because value() on a cell it cannot convert yields a
    // default-constructed object, not an error.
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
#endif
}
