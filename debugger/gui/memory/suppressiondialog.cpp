#include "debugger/gui/memory/suppressiondialog.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

QLabel *suppressionDialogText(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

SuppressionDialog::SuppressionDialog(int rank, QWidget *parent) : QDialog(parent), m_rank(rank)
{
    setObjectName(QStringLiteral("SuppressionDialog"));
    resize(400, 300);
    setWindowTitle(tr("Suppress Memory Errors"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addWidget(suppressionDialogText(
        "label",
        tr("Use this window to suppress memory errors from a particular location. For example, you may wish to "
           "suppress memory errors in a third party library that you can't fix."),
        this));
    layout->addWidget(suppressionDialogText(
        "label_2",
        tr("Select the stack frame that you want to suppress errors from. If you are not sure what to select then "
           "leave the default frame selected and just click OK."),
        this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    layout->addWidget(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                     Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SuppressionDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, &SuppressionDialog::helpRequested);

    VProcess *process = VProcess::fromRank(rank);
    if (process && process->threadsResponse()) {
        threadsResponseReceived(process->threadsResponse());
        return;
    }
    if (VSystem2 *system = VSystem2::instance())
        connect(system, &VSystem2::threadsResponseReceived, this, &SuppressionDialog::threadsResponseReceived);
    if (process && process != VProcess::current())
        process->getThreads(true);
}

SuppressionDialog::~SuppressionDialog() = default;

bool SuppressionDialog::isAllocationFunction(const QString &function)
{
    static const QStringList allocators{
        QStringLiteral("__malloc__"),   QStringLiteral("malloc"),   QStringLiteral("__calloc__"),
        QStringLiteral("calloc"),       QStringLiteral("__realloc__"), QStringLiteral("realloc"),
        QStringLiteral("__recalloc__"), QStringLiteral("recalloc"), QStringLiteral("memalign"),
        QStringLiteral("__valloc__"),   QStringLiteral("valloc"),   QStringLiteral("strdup"),
        QStringLiteral("__free__"),     QStringLiteral("free"),     QStringLiteral("cfree")};
    return allocators.contains(function);
}

void SuppressionDialog::threadsResponseReceived(ThreadsResponse *response)
{
    if (!response || !response->processes().contains(m_rank))
        return;
    if (VSystem2 *system = VSystem2::instance())
        disconnect(system, &VSystem2::threadsResponseReceived, this, &SuppressionDialog::threadsResponseReceived);
    const int current = response->currentIndex();
    if (current < 0 || current >= response->count())
        return;
    const ThreadResponse *thread = response->at(current);
    const StackResponse *stack = thread ? thread->stack() : nullptr;
    if (!stack)
        return;

    // Past the memory debugger's own frames, innermost first.
    const QVector<PositionResponse *> &frames = stack->frameVector();
    int start = 0;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.at(i)->function().contains(QLatin1String("dmalloc_")))
            start = i + 1;
    }
    int defaultRow = -1;
    for (int i = 0; start + i < frames.size(); ++i) {
        const PositionResponse *frame = frames.at(start + i);
        const Position position(frame->function(), frame->file(), frame->line(), -1,
                                frame->address() == -1 ? 0 : quint64(frame->address()));
        m_list->addItem(position.toString());
        m_suppressions.append(Suppression(i, position));
        if (defaultRow < 0 && !isAllocationFunction(frame->function()))
            defaultRow = i;
    }
    m_list->setCurrentRow(defaultRow < 0 ? 0 : defaultRow);
}

MemoryDebugger *SuppressionDialog::memoryDebugger() const
{
    if (m_debugger)
        return m_debugger;
    KyrMainGUI *gui = KyrMainGUI::instance();
    return gui ? gui->memoryDebugger() : nullptr;
}

void SuppressionDialog::accept()
{
    const int row = m_list->currentRow();
    if (row >= 0) {
        const Suppression chosen = m_suppressions.value(row);
        if (MemoryDebugger *debugger = memoryDebugger())
            debugger->addSuppression(chosen);
    }
    QDialog::accept();
}

void SuppressionDialog::helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kyr/memory_debugging_kyr/pointer_error_detection_and_validity_checking.html#suppress-an-error"));
}

#include "moc_suppressiondialog.cpp"
