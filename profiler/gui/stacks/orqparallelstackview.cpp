#include "profiler/gui/stacks/orqparallelstackview.h"

#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

QString percentText(double share)
{
    if (!std::isfinite(share) || share <= 0)
        return QString();
    return QStringLiteral("%1%").arg(share, 0, 'f', 1);
}

MultiSamplePSVModelItem *cpuItem(PSVModelItem *item)
{
    return dynamic_cast<MultiSamplePSVModelItem *>(item);
}

double cpuShare(PSVModelItem *item, int scope, double (MultiSamplePSVModelItem::*time)(int) const)
{
    MultiSamplePSVModelItem *node = cpuItem(item);
    if (!node)
        return 0;
    MultiSamplePSVModelRootItem *root = node->root();
    const qint64 expected = root ? root->expectedSamples(scope) : node->expectedSamples(scope);
    return expected > 0 ? 100.0 * (node->*time)(scope) / double(expected) : 0;
}

// The largest share below `parent`, walking down the most expensive child.
QModelIndex hottestLeafward(const QAbstractItemModel *model, const std::function<double(PSVModelItem *)> &total,
                            const std::function<double(PSVModelItem *)> &self)
{
    QModelIndex best;
    double bestSelf = -1;
    QModelIndex parent;
    for (int depth = 0; depth < ParallelStackView::maxOpenDepth; ++depth) {
        QModelIndex next;
        double nextTotal = -1;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            PSVModelItem *item = ParallelStackViewModel::itemOf(index);
            const double share = item ? total(item) : 0;
            if (share > nextTotal) {
                nextTotal = share;
                next = index;
            }
        }
        if (!next.isValid())
            break;
        PSVModelItem *item = ParallelStackViewModel::itemOf(next);
        const double selfShare = item ? self(item) : 0;
        // Of equal shares the deepest frame is the one to show.
        if (selfShare >= bestSelf) {
            bestSelf = selfShare;
            best = next;
        }
        parent = next;
    }
    return best;
}

} // namespace

OrqParallelStackView::OrqParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                           ProjectFilesIndex *projectFiles, OrqNomenclature *nomenclature,
                                           int threadScope, bool functionsLayout, int dataScope)
    : ParallelStackView(new ParallelStackViewModel(nullptr, functionsLayout ? tr("Function")
                                                                           : tr("Function(s) on line")),
                        parent),
      m_functionsLayout(functionsLayout), m_threadScope(threadScope), m_dataScope(dataScope)
{
    Q_UNUSED(selection);
    Q_UNUSED(projectFiles);
    Q_UNUSED(nomenclature);
    m_model = stackModel();
    if (functionsLayout) {
        addShareColumn(tr("Self time"), [this](PSVModelItem *item) { return selfShare(item); });
        addShareColumn(tr("Total"), [this](PSVModelItem *item) { return totalShare(item); });
        setRootIsDecorated(false);
    } else {
        addShareColumn(tr("Total core time"), [this](PSVModelItem *item) { return totalShare(item); });
        addShareColumn(tr("Self"), [this](PSVModelItem *item) { return selfShare(item); });
    }
    addShareColumn(tr("MPI"), [this](PSVModelItem *item) {
        MultiSamplePSVModelItem *node = cpuItem(item);
        return node ? 100.0 * node->mpiShare(m_dataScope) : 0.0;
    });
}

OrqParallelStackView::~OrqParallelStackView() = default;

void OrqParallelStackView::addShareColumn(const QString &title, std::function<double(PSVModelItem *)> share)
{
    m_model->addColumn(
        title,
        [share](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            return item ? percentText(share(item)) : QString();
        },
        nullptr, QStringLiteral("MMMMM"),
        [share](PSVModelItem *a, PSVModelItem *b) { return share(a) < share(b); },
        [share](PSVModelItem *a, PSVModelItem *b) { return share(a) > share(b); });
}

double OrqParallelStackView::totalShare(PSVModelItem *item) const
{
    return cpuShare(item, m_dataScope, &MultiSamplePSVModelItem::totalTime);
}

double OrqParallelStackView::selfShare(PSVModelItem *item) const
{
    return cpuShare(item, m_dataScope, &MultiSamplePSVModelItem::selfTime);
}

QString OrqParallelStackView::tabTitle() const
{
    return parentWidget() ? parentWidget()->windowTitle() : QString();
}

void OrqParallelStackView::setPsvData(PSVModelItem *model, bool allRanks)
{
    m_reportSuppressed = true;
    ParallelStackView::setPsvData(model, allRanks);
    for (int column = 0; column < m_model->columnCount(); ++column)
        resizeColumnToContents(column);
    m_reportSuppressed = false;
}

void OrqParallelStackView::indexChosen(const QModelIndex &index)
{
    ParallelStackView::indexChosen(index);
    PSVModelItem *item = ParallelStackViewModel::itemOf(index);
    if (!item || m_reportSuppressed)
        return;
    const Position &position = item->position();
    emit selectedPositionChanged(position.function, position.file.filePath(), position.line, Orq::StackViewRow);
}

void OrqParallelStackView::setSelectedPosition(const QString &function, const QString &file, int line,
                                               Orq::PositionChangeReason reason)
{
    // A row chosen in a stack view moves the source view only.
    if (reason == Orq::StackViewRow)
        return;
    const Position target(function, file, line, -1, 0);
    const QModelIndex index = ParallelStackViewModel::findIndex(m_model, target);
    if (!index.isValid())
        return;
    m_reportSuppressed = true;
    setCurrentIndex(index);
    scrollTo(index, PositionAtCenter);
    m_reportSuppressed = false;
}

void OrqParallelStackView::setRelativeSampleCursor(int sampleIndex)
{
    Q_UNUSED(sampleIndex);
}

void OrqParallelStackView::showMpiColumn(bool show)
{
    m_mpiShown = show;
    const int column = m_model->columnCount() - 1;
    if (column > 0)
        header()->setSectionHidden(column, !show);
}

void OrqParallelStackView::showOmpOverheadColumn(bool show)
{
    Q_UNUSED(show);
}

void OrqParallelStackView::setCpuPowerAvailable(bool available)
{
    Q_UNUSED(available);
}

void OrqParallelStackView::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    Q_UNUSED(enabled);
}

void OrqParallelStackView::setDataScope(int scope)
{
    if (scope == m_dataScope)
        return;
    m_dataScope = scope;
    viewport()->update();
}

void OrqParallelStackView::selectHottestFrame()
{
    const QModelIndex index = hottestLeafward(
        m_model, [this](PSVModelItem *item) { return totalShare(item); },
        [this](PSVModelItem *item) { return selfShare(item); });
    if (!index.isValid())
        return;
    // Chosen as a user would choose it: the code viewer follows.
    setCurrentIndex(index);
    scrollTo(index, PositionAtCenter);
}

void OrqParallelStackView::mouseDoubleClickEvent(QMouseEvent *event)
{
    ParallelStackView::mouseDoubleClickEvent(event);
    if (!m_jumpEnabled)
        return;
    MultiSamplePSVModelItem *item = cpuItem(ParallelStackViewModel::itemOf(indexAt(event->pos())));
    if (item && item->isOpenMp() && item->childCount() == 0)
        emit requestJumpToOmpRegion(item->position());
}
