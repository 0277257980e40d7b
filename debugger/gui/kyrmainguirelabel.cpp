// Relabelling ranks: the offer to relabel a restored session's job the way
// the earlier one was, the restore of the session's rank-keyed parts once
// the ranks are new, and the renumbering of the window's rank-keyed rows.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/breakpoints/monitors/exitmonitor.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include "config/kyrsettingsfile.h"
#include "debugger/gui/control/relabelranksdialog.h"
#include "debugger/gui/kyrsessionviews.h"
#include "debugger/gui/variables/cpcactor.h"

#include <QMainWindow>

#include <memory>

void KyrMainGUI::showRelabelRanksDialog()
{
    auto *dialog = new RelabelRanksDialog(sessionViews()->manualRanksExpression(), mainWindow());
    mRelabelRanksDialog = dialog;
    connect(this, &MainGUI::sessionTerminating, dialog, &QObject::deleteLater);
    connect(this, &MainGUI::ranksChanged, dialog, &QObject::deleteLater);
    connect(dialog, &QDialog::finished, this, &KyrMainGUI::relabelRanksDialogClosed);
    connect(dialog, &RelabelRanksDialog::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    dialog->show();
}

void KyrMainGUI::relabelRanksDialogClosed(int result)
{
    auto *dialog = qobject_cast<RelabelRanksDialog *>(sender());
    if (!dialog)
        return;
    const int choice = dialog->choice();
    const QString expression = dialog->expression();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return;
    if (choice == RelabelRanksDialog::LeaveRanks) {
        mPendingSessionText.clear();
        return;
    }
    if (choice != RelabelRanksDialog::RelabelSame && choice != RelabelRanksDialog::OpenComparison)
        return;
    CPCActor *actor = cpcActor();
    if (!expression.isEmpty()) {
        actor = sendExpressionToCPC(expression);
    } else if (actor) {
        actor->compareAcrossProcs();
        actor->show();
    }
    if (choice == RelabelRanksDialog::RelabelSame && actor) {
        // The first comparison that ends assigns the new ranks.
        auto assignOnce = std::make_shared<QMetaObject::Connection>();
        *assignOnce = connect(actor, &CPCActor::comparisonDone, actor, [actor, assignOnce] {
            QObject::disconnect(*assignOnce);
            actor->assignNewRanks();
        });
        auto hideOnce = std::make_shared<QMetaObject::Connection>();
        *hideOnce = connect(this, &MainGUI::ranksChanged, actor, [actor, hideOnce] {
            QObject::disconnect(*hideOnce);
            actor->hide();
        });
    }
}

void KyrMainGUI::rememberRanksHaveBeenChanged(const QString &expression)
{
    sessionViews()->setRanksChanged(true, expression);
    if (mPendingSessionText.isEmpty())
        return;
    KyrSettingsFile::load(mPendingSessionText, 0);
    KyrSettingsFile::load(mPendingSessionText, 1);
    mPendingSessionText.clear();
}

void KyrMainGUI::mapRanks(const QMap<int, int> &oldToNew)
{
    sessionViews()->remapGroupRanks(oldToNew);
    if (auto *monitor = qobject_cast<ExitMonitor *>(mExitMonitor))
        monitor->mapRanks(oldToNew);
    // The breakpoints' processes are ranks too: without this, deleting or
    // changing a breakpoint afterwards would address the old numbers.
    if (mBreakpointModel) {
        for (Breakpoint *breakpoint : mBreakpointModel->breakpoints())
            breakpoint->mapRanks(oldToNew);
    }
}
