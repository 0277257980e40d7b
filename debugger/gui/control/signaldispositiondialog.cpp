#include "debugger/gui/control/signaldispositiondialog.h"

#include "debugger/gui/control/signaldispositionmodel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The action words by chooser index; the default has none.
const char *const ActionWords[] = {"", "stop", "ignore"};

int actionIndex(const QString &word)
{
    if (word == QLatin1String("stop"))
        return 1;
    if (word == QLatin1String("ignore"))
        return 2;
    return 0;
}

} // namespace

SignalDispositionDialog::SignalDispositionDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SignalDispositionDialog"));
    setWindowTitle(tr("Signal Handling"));
    resize(488, 510);

    auto *layout = new QVBoxLayout(this);
    m_treeView = new QTreeWidget(this);
    m_treeView->setObjectName(QStringLiteral("treeView"));
    m_treeView->setRootIsDecorated(false);
    m_treeView->setItemsExpandable(false);
    m_treeView->setAllColumnsShowFocus(true);
    m_treeView->setHeaderLabels({tr("Signal"), tr("Description"), tr("Action")});
    layout->addWidget(m_treeView);

    auto *buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);

    if (SignalDispositionModel::knownSignals().isEmpty())
        SignalDispositionModel::loadKnownSignals();
    fillRows();
}

void SignalDispositionDialog::fillRows()
{
    m_treeView->clear();
    for (const Signal &signal : SignalDispositionModel::knownSignals()) {
        auto *item = new QTreeWidgetItem(m_treeView, {signal.shortName, signal.description});
        item->setToolTip(0, signal.shortName);
        item->setToolTip(1, signal.description);
        auto *editor = new QComboBox(m_treeView);
        editor->addItems({tr("Default (%0)").arg(signal.defaultDisposition), tr("Stop"), tr("Ignore")});
        editor->setCurrentIndex(actionIndex(m_dispositions.value(signal.shortName)));
        m_treeView->setItemWidget(item, 2, editor);
    }
    m_treeView->sortItems(0, Qt::AscendingOrder);
    for (int column = 0; column < 3; ++column)
        m_treeView->resizeColumnToContents(column);
    if (m_treeView->topLevelItemCount() > 0)
        m_treeView->setCurrentItem(m_treeView->topLevelItem(0), 2);
}

void SignalDispositionDialog::setDispositions(const QMap<QString, QString> &dispositions)
{
    m_dispositions = dispositions;
    fillRows();
}

QComboBox *SignalDispositionDialog::actionEditor(int row) const
{
    QTreeWidgetItem *item = m_treeView->topLevelItem(row);
    return item ? qobject_cast<QComboBox *>(m_treeView->itemWidget(item, 2)) : nullptr;
}

QMap<QString, QString> SignalDispositionDialog::dispositions() const
{
    QMap<QString, QString> edited = m_dispositions;
    for (int row = 0; row < m_treeView->topLevelItemCount(); ++row) {
        const QString name = m_treeView->topLevelItem(row)->text(0);
        const int action = actionEditor(row) ? actionEditor(row)->currentIndex() : 0;
        if (action <= 0)
            edited.remove(name);
        else
            edited.insert(name, QString::fromLatin1(ActionWords[action]));
    }
    return edited;
}

void SignalDispositionDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kyr/controlling_program_execution/signal_handling.html#custom-signal-handling-signal-dispositions"));
}
