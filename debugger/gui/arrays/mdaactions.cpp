/*
 * Receives the answers to the array viewer's requests and passes them to its actor, either one by
 * one or merged into a single response. Answers of an unexpected kind are dropped by the casts,
 * but the merging actions still check after them whether they are complete. The visualise action
 * starts with setType, which requests the slice whose answers then reach its handleResponse.
 */
#include "debugger/gui/arrays/mdaactions.h"

#include "config/morvanetool.h"
#include "debugger/gui/arrays/hdf5types.h"
#include "debugger/gui/arrays/mdarrayactor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "libs/util-gui/qqueuedmessagebox.h"

#include <QtDebug>

MDAPopulateTableAction::MDAPopulateTableAction(MDArrayActor *actor, bool silent)
    : ActorAction(actor, silent), m_arrayActor(actor)
{
}

MDAPopulateTableAction::~MDAPopulateTableAction() = default;

void MDAPopulateTableAction::handleResponse(Command *command, Response *response)
{
    Q_UNUSED(command)
    if (auto *answer = dynamic_cast<ArrayResponse *>(response))
        m_arrayActor->fillTable(answer);
}

MDAMergedPopulateTableAction::MDAMergedPopulateTableAction(MDArrayActor *actor, bool silent)
    : ActorAction(actor, silent), m_arrayActor(actor)
{
}

MDAMergedPopulateTableAction::~MDAMergedPopulateTableAction() = default;

void MDAMergedPopulateTableAction::handleResponse(Command *command, Response *response)
{
    auto *answer = dynamic_cast<ArrayResponse *>(response);
    if (answer) {
        if (!m_merged->merge(command, answer))
            qWarning("Array answer of rank set %s could not be merged", qPrintable(answer->processes().toString()));
        m_merged->setTag(answer->tag());
    }
    // Stands outside the block above so that a last answer of another kind still hands over what
    // was merged before it. If no array answer came at all, the table gets the empty response made
    // with the action.
    if (isComplete())
        m_arrayActor->fillTable(m_merged.data());
}

MDAStatisticsAction::MDAStatisticsAction(MDArrayActor *actor) : ActorAction(actor, false), m_arrayActor(actor) {}

MDAStatisticsAction::~MDAStatisticsAction() = default;

void MDAStatisticsAction::handleResponse(Command *command, Response *response)
{
    auto *answer = dynamic_cast<StatisticsResponse *>(response);
    if (answer) {
        m_merged->merge(command, answer);
        m_merged->setTag(answer->tag());
    }
    if (isComplete())
        m_arrayActor->result(m_merged.data());
}

MDAVisualiseAction::MDAVisualiseAction(MDArrayActor *actor) : MDAExportAction(actor), m_arrayActor(actor) {}

MDAVisualiseAction::~MDAVisualiseAction() = default;

void MDAVisualiseAction::handleResponse(Command *command, Response *response)
{
    Q_UNUSED(command)
    if (auto *answer = dynamic_cast<ArrayResponse *>(response))
        m_arrayActor->visualiseDataReady(answer);
}

bool MDAVisualiseAction::setType(const QString &typeName)
{
    // Must run before the tests below, since it sets elementType() from the name. Its own result
    // is always true and carries no news.
    MDAExportAction::setType(typeName);
    const QString product = MorvaneTool::currentProductName();
    QString refusal;
    if (elementType() < 0)
        refusal = tr("%1 can only visualise basic types like int, double, INTEGER, REAL, etc.").arg(product);
    else if (hdf5IsComplexType(elementType()))
        refusal = tr("%1 can't visualise complex numbers.").arg(product);
    if (!refusal.isEmpty()) {
        QQueuedMessageBox::critical(m_arrayActor->viewer(), tr("Visualise Error"), refusal, QMessageBox::Ok,
                                    QMessageBox::Ok, nullptr, nullptr);
        // On false the type query deletes this action, so the message gets the viewer as its
        // parent.
        return false;
    }
    // The flags are, in order, useAxes, sparse, binary, convertToDouble and forceRowMajor. An int
    // array thus arrives as binary doubles, like every other accepted type.
    m_arrayActor->requestSlice(true, false, true, true, false, this);
    return true;
}
