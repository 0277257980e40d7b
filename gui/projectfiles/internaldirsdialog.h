#pragma once

// "Application Directory Selector": the user ticks the directories that
// hold the application's own code; the rest is external code. OK hands the
// ticked set to the index: the automatically detected set returns the
// index to automatic detection, any other set becomes the user's choice.

#include <QDialog>
#include <QModelIndex>

#include <memory>

class InternalDirsDialogModel;
class ProjectFilesIndex;
class QSortFilterProxyModel;

namespace Ui {
class InternalDirsDialog;
}

class InternalDirsDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(InternalDirsDialog)

public:
    InternalDirsDialog(ProjectFilesIndex *index, QWidget *parent);
    ~InternalDirsDialog() override;

    void setAllowCancel(bool allow);
    InternalDirsDialogModel *model() const { return mModel; }

signals:
    void launchAssistant(const QString &page);

public slots:
    // Opens a chain of single subdirectories in one step.
    void nodeExpanded(const QModelIndex &index);
    void restoreDefaultInternalDirs();
    void applyChanges();
    void helpRequested();

private:
    void expandToCheckedDirs();
    void collectCheckedIndexes(const QModelIndex &proxyParent, QList<QModelIndex> &found) const;

    std::unique_ptr<Ui::InternalDirsDialog> mForm;
    InternalDirsDialogModel *mModel = nullptr;
    QSortFilterProxyModel *mProxy = nullptr;
    ProjectFilesIndex *mIndex = nullptr;
};
