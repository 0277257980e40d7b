#include "debugger/gui/processes/kyrparallelstackview.h"

KyrParallelStackView::KyrParallelStackView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("KyrParallelStackView"));
}

void KyrParallelStackView::processChanged()
{
    viewport()->update();
}

void KyrParallelStackView::threadChanged()
{
    viewport()->update();
}

void KyrParallelStackView::stackChanged()
{
    ++m_stackChanges;
    viewport()->update();
}

void KyrParallelStackView::currentProcessJustPlayed() {}

void KyrParallelStackView::processesJustPlayed(const ProcessRankSet &) {}

void KyrParallelStackView::ranksChanged(const QString &) {}

void KyrParallelStackView::processesJustStopped(const ProcessRankSet &) {}

void KyrParallelStackView::currentProcessStopped() {}

void KyrParallelStackView::assemblyModeChanged(bool on)
{
    m_assemblyMode = on;
}
