#include "debugger/gui/memory/pointerdetailsdialog.h"

#include "debugger/model/action.h"
#include "protocol/commands/command.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/stackresponse.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString pointerDetailsStackText(const QString &title, const StackResponse *stack)
{
    if (!stack)
        return QString();
    return title + QLatin1Char('\n') + stack->lines().join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

PointerDetailsDialog::PointerDetailsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PointerDetailsDialog"));
    setWindowTitle(tr("Pointer Details"));
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(tr("Waiting for data..."), this);
    m_summary->setObjectName(QStringLiteral("mSummary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);
    m_stacks = new QPlainTextEdit(this);
    m_stacks->setObjectName(QStringLiteral("mStacks"));
    m_stacks->setReadOnly(true);
    layout->addWidget(m_stacks);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PointerDetailsDialog::~PointerDetailsDialog() = default;

void PointerDetailsDialog::requestPointerDetails(const QString &pointer, int rank)
{
    m_pointer = pointer;
    VProcess *process = rank == -6 ? VProcess::current() : VProcess::fromRank(rank);
    if (!process || !process->master())
        return;
    m_rank = process->rank();
    setWindowTitle(tr("Pointer Details: %1").arg(pointer));
    auto *action = new Action(this);
    connect(action, &Action::newResponse, this, [this](Command *, Response *response) {
        if (auto *details = dynamic_cast<PointerDetailsResponse *>(response))
            showDetails(*details);
    });
    process->master()->getPointerDetails(pointer, action);
}

void PointerDetailsDialog::showDetails(const PointerDetailsResponse &details)
{
    QString summary = tr("%1: %2 bytes").arg(details.pointer()).arg(details.size());
    if (!details.memoryKind().isEmpty())
        summary += QStringLiteral(" (%1)").arg(details.memoryKind());
    m_summary->setText(summary);
    m_stacks->setPlainText(pointerDetailsStackText(tr("Allocated at:"), details.allocatedStack())
                           + pointerDetailsStackText(tr("Freed at:"), details.deallocatedStack()));
}
