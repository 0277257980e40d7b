/*
 * Keeps a combo box in step with the memory types that the debugged processes report. refresh()
 * sends a request, and its merged answer arrives later in populateMemoryTypes(), which rebuilds
 * the type list and the combo box together. Item i of the combo box names entry i of the list, and
 * currentMemoryType() relies on that, so neither may change alone. Selection changes outside a
 * rebuild are passed on as memoryTypeChanged().
 */
#include "gui/memorytypeselectorwidget.h"

#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "protocol/commands/command.h"
#include "protocol/replies/memorytypesresponse.h"
#include "ui_memorytypeselectorwidget.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

bool sameMemoryType(const MemoryType &a, const MemoryType &b)
{
    // The device counts as well, or GPU 0 and GPU 1 would be taken for the same type.
    return a.kind() == b.kind() && a.device() == b.device();
}

} // namespace

MemoryTypeSelectorWidget::MemoryTypeSelectorWidget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MemoryTypeSelectorWidget>())
{
    ui->setupUi(this);
    connect(ui->combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MemoryTypeSelectorWidget::comboIndexChanged);
    refresh();
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
MemoryTypeSelectorWidget::~MemoryTypeSelectorWidget() = default;

QString MemoryTypeSelectorWidget::memoryTypeName(const MemoryType &type)
{
    switch (type.kind()) {
    case MemoryType::Host:
        return tr("Host");
    case MemoryType::Gpu:
        return tr("GPU %1").arg(type.device());
    case MemoryType::PersistentMemory:
        return tr("PMDK");
    default:
        return QString();
    }
}

void MemoryTypeSelectorWidget::refresh()
{
    // Without a session no one would answer, complete and delete the action.
    if (!VSystem2::instance())
        return;
    auto *action = new Action(nullptr);
    // The response object and the connection are in place before the request goes out, so an
    // answer cannot arrive with nobody listening.
    action->setMergedResponse(new MemoryTypesResponse);
    connect(action, &Action::completeMergedResponse, this, &MemoryTypeSelectorWidget::populateMemoryTypes);
    VProcess::getMemoryTypes(VProcess::allProcesses(), action);
}

void MemoryTypeSelectorWidget::populateMemoryTypes(Command *command, Response *response)
{
    Q_UNUSED(command)
    const int index = ui->combo->currentIndex();
    const bool hadCurrent = index >= 0 && index < m_memoryTypes.size();
    // Copied by value, since the list it comes from is replaced below.
    const MemoryType previous = hadCurrent ? m_memoryTypes.at(index) : MemoryType();

    const MemoryType host(MemoryType::Host, 0);
    m_memoryTypes = {host};
    // An answer of another type, or none, makes the cast null and leaves host memory as the only
    // entry.
    if (auto *types = dynamic_cast<MemoryTypesResponse *>(response)) {
        // Host memory is always offered first, once, whether or not the
        // processes list it.
        for (const MemoryType &type : types->memoryTypes()) {
            if (!sameMemoryType(type, host))
                m_memoryTypes.append(type);
        }
    }
    // By character codes, not numerically: GPU 10 comes before GPU 2.
    std::sort(m_memoryTypes.begin() + 1, m_memoryTypes.end(), [](const MemoryType &a, const MemoryType &b) {
        // Host memory lies outside the sorted range and so keeps index 0.
        return memoryTypeName(a) < memoryTypeName(b);
    });

    // This blocks the signals of this widget, not those of the combo box: comboIndexChanged()
    // still runs during the rebuild, but its emit has no effect.
    const QSignalBlocker blocker(this);
    ui->combo->clear();
    for (int i = 0; i < m_memoryTypes.size(); ++i) {
        ui->combo->addItem(memoryTypeName(m_memoryTypes.at(i)));
        // The earlier choice is found by type, as its index may have moved. If it is gone, the
        // combo box stays on the first item added, host memory.
        if (hadCurrent && sameMemoryType(m_memoryTypes.at(i), previous))
            ui->combo->setCurrentIndex(i);
    }
}

MemoryType MemoryTypeSelectorWidget::currentMemoryType() const
{
    const int index = ui->combo->currentIndex();
    // The index is -1 while the combo box is empty.
    if (index < 0 || index >= m_memoryTypes.size())
        return MemoryType(MemoryType::Host, 0);
    return m_memoryTypes.at(index);
}

QStringList MemoryTypeSelectorWidget::memoryTypeNames() const
{
    QStringList names;
    for (const MemoryType &type : m_memoryTypes)
        names << memoryTypeName(type);
    return names;
}

void MemoryTypeSelectorWidget::setCurrentMemoryTypeName(const QString &name)
{
    const int index = ui->combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Choosing the item that is already current emits nothing, as QComboBox reports only changes.
    if (index >= 0)
        ui->combo->setCurrentIndex(index);
}

void MemoryTypeSelectorWidget::comboIndexChanged(int index)
{
    // The index is not passed on; receivers read the new choice through currentMemoryType().
    Q_UNUSED(index)
    emit memoryTypeChanged();
}

#include "moc_memorytypeselectorwidget.cpp"
