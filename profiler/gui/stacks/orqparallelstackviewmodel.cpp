#include "profiler/gui/stacks/orqparallelstackviewmodel.h"

#include "common/position.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/gui/profilerdataselection.h"
#include "protocol/replies/psvmodelitem.h"

// First form: the columns and delegates follow.

OrqParallelStackViewModel::OrqParallelStackViewModel(ProfilerDataSelection *selection,
                                                     ProjectFilesIndex *projectFiles, int dataScope,
                                                     int functionsLayout, int coreTime)
    : ParallelStackViewModel(nullptr, functionsLayout ? tr("Function") : tr("Function(s) on line")),
      m_selection(selection), m_projectFiles(projectFiles), m_dataScope(dataScope),
      m_functionsLayout(functionsLayout ? 1 : 0), m_coreTime(coreTime ? 1 : 0)
{
}

OrqParallelStackViewModel::~OrqParallelStackViewModel() = default;

void OrqParallelStackViewModel::setDataScope(int scope)
{
    beginResetModel();
    m_dataScope = scope;
    endResetModel();
}

void OrqParallelStackViewModel::setNomenclature(OrqNomenclature *nomenclature)
{
    m_nomenclature = nomenclature;
}

void OrqParallelStackViewModel::setRelativeSampleCursor(int) {}

bool OrqParallelStackViewModel::hasEnergyColumns() const
{
    return false;
}

ProfilerDataSelection *OrqParallelStackViewModel::dataSelection() const
{
    return m_selection.data();
}

ProjectFilesIndex *OrqParallelStackViewModel::projectFilesIndex() const
{
    return m_projectFiles.data();
}

TimeGlyphDelegate *OrqParallelStackViewModel::timeGlyphDelegate() const
{
    return nullptr;
}

EnergyItemDelegate *OrqParallelStackViewModel::energyDelegate() const
{
    return nullptr;
}

OrqParallelStackViewItemDelegate *OrqParallelStackViewModel::itemDelegate() const
{
    return nullptr;
}

QString OrqParallelStackViewModel::shareText(double value, double denominator, bool blankWhenNotPositive)
{
    if (blankWhenNotPositive ? value <= 0 : value == 0)
        return QString();
    const double share = value * 100 / denominator;
    if (share < 0.1)
        return tr("<0.1%");
    return tr("%1%").arg(QString::number(share, 'f', 1));
}

bool OrqParallelStackViewModel::isKnownFunctionName(PSVModelItem *item)
{
    const QString &function = item->position().function;
    return !function.isEmpty() && function != QLatin1String("??");
}

bool OrqParallelStackViewModel::hasSourcePosition(PSVModelItem *item)
{
    const Position &position = item->position();
    return !position.file.isEmpty() && position.line > 0;
}

QVariant OrqParallelStackViewModel::data(const QModelIndex &index, int role) const
{
    return ParallelStackViewModel::data(index, role);
}

QVariant OrqParallelStackViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ParallelStackViewModel::headerData(section, orientation, role);
}

void OrqParallelStackViewModel::sort(int column, Qt::SortOrder order)
{
    ParallelStackViewModel::sort(column, order);
}

QString OrqParallelStackViewModel::cellText(const QModelIndex &index) const
{
    return ParallelStackViewModel::cellText(index);
}

void OrqParallelStackViewModel::setRootItem(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics)
{
    ParallelStackViewModel::setRootItem(root, allRanks, metrics);
}

int OrqParallelStackViewModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    return ParallelStackViewModel::getTextWidth(value, metrics);
}

bool OrqParallelStackViewModel::isItemShown(PSVModelItem *) const
{
    return true;
}

QString OrqParallelStackViewModel::toolTip(const QModelIndex &index, PSVModelItem *item) const
{
    return ParallelStackViewModel::toolTip(index, item);
}

QFont OrqParallelStackViewModel::font(const QModelIndex &index, PSVModelItem *item) const
{
    return ParallelStackViewModel::font(index, item);
}

QVariant OrqParallelStackViewModel::foreground(const QModelIndex &, PSVModelItem *) const
{
    return QVariant();
}

QVariant OrqParallelStackViewModel::decoration(const QModelIndex &, PSVModelItem *) const
{
    return QVariant();
}

void OrqParallelStackViewModel::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    m_regionsFocused = enabled;
}

void OrqParallelStackViewModel::configChanged(const QString &)
{
    resort();
}

void OrqParallelStackViewModel::addScopeColumns() {}
void OrqParallelStackViewModel::addEnergyColumns() {}
void OrqParallelStackViewModel::addSourceColumns() {}

QVariant OrqParallelStackViewModel::glyphValue(MultiSamplePSVModelItem *) const
{
    return QVariant();
}
