#pragma once

// A small modal dialog in which the user edits a list of strings in place:
// add an entry and type it, remove the selected one, or clear the list.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QStringListModel;

namespace Ui {
class StringListEditDialog;
}

class KYR_UTIL_GUI_EXPORT StringListEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StringListEditDialog(const QStringList &list = QStringList(), QWidget *parent = nullptr);
    ~StringListEditDialog() override;

    void setStringList(const QStringList &list);
    QStringList stringList() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void addEntry();
    void removeSelectedEntry();
    void clearEntries();
    void selectionChanged();
    void rowsInsertedOrRemoved();

private:
    std::unique_ptr<Ui::StringListEditDialog> ui;
    QStringListModel *model = nullptr;
};
