/*
 * Connects the form's widgets and hands the caller checked results. The dialog starts with all
 * processes allowed and selected; the setters then narrow it to a subgroup or to an existing group
 * before it is shown. Each change of the ranks updates the accept button, but the name does not,
 * so a caller has to check groupName() for a null string after the dialog was accepted.
 */
#include "debugger/gui/processes/creategroupdialog.h"

#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/processes/groupnamevalidator.h"
#include "debugger/model/vprocess.h"
#include "ui_creategroupdialog.h"

#include <QEvent>

namespace {

QString processesWord()
{
    // Lower-case plural without the model's prefix; the fallback ensures that the labels always
    // contain a word.
    return Nomenclature::processesTerm(false, true, false, true);
}

} // namespace

CreateGroupDialog::CreateGroupDialog(QWidget *parent, const QString &name)
    : FixedHeightDialog(parent), ui(new Ui::CreateGroupDialog)
{
    ui->setupUi(this);
    connect(ui->pushButton, &QAbstractButton::clicked, this, &CreateGroupDialog::showHelp);
    connect(ui->mAcceptButton, &QAbstractButton::clicked, this, &CreateGroupDialog::acceptClicked);
    connect(ui->mCancelButton, &QAbstractButton::clicked, this, &CreateGroupDialog::cancelClicked);
    const ProcessRankSet all = VProcess::allProcesses();
    ui->mRanksWidget->setAllowedRanks(all);
    ui->mRanksWidget->setRanks(all);
    // Connected after the first fill, so that setting up the ranks does not run the check.
    connect(ui->mRanksWidget, &RanksWidget::ranksChanged, this, &CreateGroupDialog::checkRanksValid);
    ui->createLabel->setText(tr("Create a group with these %1:").arg(processesWord()));
    m_validator = new GroupNameValidator(this);
    ui->mGroupNameEdit->setValidator(m_validator);
    ui->mGroupNameEdit->setText(name);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// just declares it.
CreateGroupDialog::~CreateGroupDialog() = default;

void CreateGroupDialog::setRanks(const ProcessRankSet &ranks, const ProcessRankSet &allowed)
{
    // The limit goes first, so that the selection is judged against the new allowed ranks and not
    // the previous ones.
    ui->mRanksWidget->setAllowedRanks(allowed);
    ui->mRanksWidget->setRanks(ranks);
}

void CreateGroupDialog::setParentGroup(const QString &groupName)
{
    ui->createLabel->setText(tr("Create a subgroup of %1 using these %2:").arg(groupName, processesWord()));
}

void CreateGroupDialog::setEditMode(const QString &groupName)
{
    m_validator->setOwnName(groupName);
    ui->mAcceptButton->setText(tr("&Edit Group"));
}

ProcessRankSet CreateGroupDialog::ranks() const
{
    bool ok = false;
    const ProcessRankSet chosen = ui->mRanksWidget->ranks(&ok);
    return ok ? chosen : ProcessRankSet();
}

QString CreateGroupDialog::groupName() const
{
    QString name = ui->mGroupNameEdit->text();
    int pos = 0;
    // validate() takes its text by non-const reference, so it works on a local copy and the edit
    // field stays untouched.
    return m_validator->validate(name, pos) == QValidator::Acceptable ? name : QString();
}

bool CreateGroupDialog::event(QEvent *event)
{
    // The contents decide the height; the width stays free.
    if (event->type() == QEvent::LayoutRequest)
        setFixedHeight(sizeHint().height());
    return QDialog::event(event);
}

void CreateGroupDialog::cancelClicked()
{
    reject();
}

void CreateGroupDialog::acceptClicked()
{
    accept();
}

void CreateGroupDialog::checkRanksValid()
{
    // An empty text reads as the empty set, which makes no group.
    ui->mAcceptButton->setEnabled(ui->mRanksWidget->isValid() && !ui->mRanksWidget->ranks().isEmpty());
}

void CreateGroupDialog::showHelp()
{
    emit launchAssistant(QStringLiteral(
        "kyr/controlling_program_execution/process_control_and_process_groups.html#process-control-and-process-groups"));
}
