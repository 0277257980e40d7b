#include "profiler/gui/source/regionsview.h"

RegionsView::RegionsView(OrqNomenclature *nomenclature, QWidget *parent)
    : QTreeView(parent), m_nomenclature(nomenclature)
{
    setObjectName(QStringLiteral("RegionsView"));
    setRootIsDecorated(false);
}

RegionsView::~RegionsView() = default;

void RegionsView::setRelativeSampleCursor(int sampleIndex)
{
    Q_UNUSED(sampleIndex);
}
