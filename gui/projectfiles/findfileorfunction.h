#pragma once

// "Find Files Or Functions": every source file and tag of the index whose
// name or text holds the search text, and, with a paused process, the
// place where the debugger finds a function of that name. Choosing a row
// asks for a jump there and closes the dialog; with a single sensible
// match the dialog chooses by itself.

#include "protocol/indexentry.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class FindFileOrFunctionAction;
class Position;
class ProjectFilesIndex;
class QTreeWidgetItem;

namespace Ui {
class FindFileOrFunction;
}

class FindFileOrFunction : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(FindFileOrFunction)

public:
    // Columns of a result row; the last two carry data only.
    enum Column { NameColumn = 0, TypeColumn = 1, PathColumn = 2, LineColumn = 3, DebugPathColumn = 4 };

    FindFileOrFunction(ProjectFilesIndex *index, QWidget *parent);
    ~FindFileOrFunction() override;

    QString searchText() const { return mSearchText; }
    // The debugger's place of the function, or an empty place when no
    // debugger was asked or it found none.
    void receiveFunctionPosition(const Position &position);
    // Fills the list; the row to prefer.
    int showMatches(const QList<IndexEntry> &entries);

signals:
    void requestJumpTo(const QString &file, int line);
    void launchAssistant(const QString &page);

public slots:
    void search();
    void setSearchText(const QString &text);
    void setIndexingInProgressWarning(bool visible);
    void itemActivated(QTreeWidgetItem *item, int column = 0);
    void helpPushButton_clicked();
    void showPushButton_clicked();

private:
    void addRow(const IndexEntry &entry);
    int rowToChoose(int entries, int preferred) const;

    // The form: "label" (status line), "treeWidget", "mIndexingInProgressLabel", "buttonBox".
    std::unique_ptr<Ui::FindFileOrFunction> mForm;
    ProjectFilesIndex *mIndex = nullptr;
    // Tracked, as the system model may delete it at the end of a session.
    QPointer<FindFileOrFunctionAction> mPendingRequest;
    QString mSearchText;
};
