#pragma once

// The small modal dialog in which the user picks the processes and the name
// of a new process group, or changes those of an existing one. The ranks are
// typed in the shared rank editor, checked live against the allowed ranks;
// the name is checked while it is typed against the other groups' names.

#include "common/processset.h"
#include "config/fixedheightdialog.h"

#include <memory>

class GroupNameValidator;

namespace Ui {
class CreateGroupDialog;
}

class CreateGroupDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    CreateGroupDialog(QWidget *parent, const QString &name);
    ~CreateGroupDialog() override;

    // Limits the choice to `allowed`, then selects `ranks` (the allowed ones
    // among them).
    void setRanks(const ProcessRankSet &ranks, const ProcessRankSet &allowed);
    // The label asks for a subgroup of the named group.
    void setParentGroup(const QString &groupName);
    // The named group is being edited: it may keep its name.
    void setEditMode(const QString &groupName);

    // The chosen ranks; empty while the ranks text is not valid.
    ProcessRankSet ranks() const;
    // The typed name when it is free; a null string otherwise.
    QString groupName() const;

signals:
    void launchAssistant(const QString &page);

protected:
    bool event(QEvent *event) override;

private slots:
    void cancelClicked();
    void acceptClicked();
    void checkRanksValid();
    void showHelp();

private:
    std::unique_ptr<Ui::CreateGroupDialog> ui;
    GroupNameValidator *m_validator = nullptr;
};
