/*
 * Collects a value and a target, then pauses the target and sends the assignment. The constructor
 * fills the group box and m_groups in step, so a combo index finds its group, and groupChosen()
 * gives the spin box that group's ranks. okClicked() does the work: it sends to the whole group or
 * to one rank, and sets m_applied once something was sent. Closing the dialog therefore does not
 * mean that a value was assigned; applied() tells.
 */
#include "debugger/gui/variables/editvaluedialog.h"

#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"

#include "ui_editvaluedialog.h"

#include <QPushButton>
#include <QRegularExpression>

namespace {

const char editValueHelpPage[] = "kyr/variables_and_data/change_data_values.html#change-data-values";

// The group's label underlines the first letter of the word's last word
// ("Process &Group:"): the process label below it takes the first letter
// ("&Process:"), which the two words share.
QString groupLabelText(const QString &word)
{
    // "Process Group" has its last space at 7, so the mark goes in at 8: "Process &Group:". A
    // single word gives -1 + 1 = 0, the front.
    return QString(word).insert(word.lastIndexOf(QLatin1Char(' ')) + 1, QLatin1Char('&')) + QLatin1Char(':');
}

} // namespace

EditValueDialog::EditValueDialog(QWidget *parent) : FixedHeightDialog(parent), m_ui(new Ui::EditValue)
{
    m_ui->setupUi(this);
    // activated fires on the user's choice and not on setCurrentIndex(), which is why the
    // constructor calls groupChosen() itself.
    connect(m_ui->processGroupsComboBox, qOverload<int>(&QComboBox::activated), this, &EditValueDialog::groupChosen);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &EditValueDialog::helpRequested);
    m_ui->processGroupLabel->setText(groupLabelText(Nomenclature::groupsTerm(true, false, true)));
    m_ui->processLabel->setText(tr("&%0:").replace(QLatin1String("%0"), Nomenclature::processesTerm(true, false, false, true)));
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        // An empty slot is skipped in both lists, so their indexes stay equal.
        if (VProcessGroup *group = VProcessGroup::at(i)) {
            m_groups << group;
            m_ui->processGroupsComboBox->addItem(group->name());
        }
    }
    m_ui->processSpinBox->setAllEnabled(true);
    m_ui->groupBox->setVisible(Morphable::isMultiProcess());

    if (VProcessGroup *current = VProcessGroup::current()) {
        // A current group that is not in the list gives -1, for which value() in groupChosen()
        // returns a null pointer and the ranks stay as they are.
        const int index = m_groups.indexOf(current);
        m_ui->processGroupsComboBox->setCurrentIndex(index);
        groupChosen(index);
        m_ui->processSpinBox->setValue(m_ui->processSpinBox->minimum());
        // In group focus the box stays at its minimum; otherwise it starts at the group's current
        // process.
        if (Morphable::focusMode() != Morphable::GroupFocus)
            m_ui->processSpinBox->setValue(current->currentProcessRank());
    }

    // OK leads to okClicked() instead of accept(), because an empty expression or value must not
    // count as accepted.
    connect(m_ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &EditValueDialog::okClicked);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

EditValueDialog::~EditValueDialog() = default;

QString EditValueDialog::newValue() const
{
    return m_ui->newValue->text();
}

QString EditValueDialog::editableValue(const QString &shown)
{
    QString value = shown;
    // "65 'A'" becomes "65" and "0x4005d0 <main>" becomes "0x4005d0". The markers start with a
    // space, so a value that is just 'A' is kept whole.
    for (const QLatin1String marker : {QLatin1String(" '"), QLatin1String(" \""), QLatin1String(" <")}) {
        const int at = value.indexOf(marker);
        if (at >= 0) {
            value.truncate(at);
            break;
        }
    }
    if (value.startsWith(QLatin1Char('<')))
        value.clear();
    return value;
}

QString EditValueDialog::assignableExpression(const QString &expression)
{
    static const QRegularExpression languageTag(QStringLiteral("\\[(C|C\\+\\+|Fortran)\\]\\$"));
    if (!languageTag.match(expression).hasMatch())
        return expression;
    QString stripped = expression;
    // The pattern takes the "$" along with the tag: "[C]$rax" shrinks to "rax", and the "$" is put
    // back in front. A tag with no "$" after it does not match.
    stripped.remove(languageTag);
    return QLatin1Char('$') + stripped;
}

void EditValueDialog::setExpression(const QString &expression)
{
    m_expression = expression;
}

void EditValueDialog::setValue(const QString &value)
{
    m_ui->newValue->setText(editableValue(value));
    m_ui->newValue->selectAll();
}

void EditValueDialog::groupChosen(int index)
{
    // The list holds guarded pointers, so a group deleted while the dialog is open reads as null.
    if (VProcessGroup *group = m_groups.value(index))
        m_ui->processSpinBox->setRanks(group->processes());
}

void EditValueDialog::helpRequested()
{
    emit launchAssistant(QString::fromLatin1(editValueHelpPage));
}

void EditValueDialog::okClicked()
{
    // Cleared first, so that a result from an earlier click does not remain if this one sends
    // nothing.
    m_applied = false;
    const QString value = newValue();
    if (m_expression.isEmpty() || value.isEmpty())
        return;
    const QString expression = assignableExpression(m_expression);
    PauseQuery query(this);
    if (m_ui->processSpinBox->isAll()) {
        VProcessGroup *group = m_groups.value(m_ui->processGroupsComboBox->currentIndex());
        if (group && query.pauseGroup(group)) {
            group->syncProcs();
            VProcess::setVariableForProcesses(group->processes(), expression, value);
            m_applied = true;
        }
    } else if (VProcess *target = VProcess::fromRank(m_ui->processSpinBox->value())) {
        if (query.pauseProcess(target)) {
            // The target is moved to the frame depth of the current process, so that a local
            // variable is looked up at the level selected there. A depth of -1 means there is none
            // to copy, and the target keeps its frame.
            VProcessGroup *currentGroup = VProcessGroup::current();
            VProcess *current = currentGroup ? currentGroup->currentProcess() : nullptr;
            const int depth = current ? current->currentFrameDepth() : -1;
            if (depth != -1)
                target->setFrameByDepth(depth, false);
            target->setVariable(expression, value);
            m_applied = true;
        }
    }
    // Reached also when the pause was refused or the target was not found; m_applied is false
    // then.
    accept();
}
