/*
 * Keeps the dialog's working state in one object, to which the form's widgets hold plain back
 * pointers. Signals from buttons, actions and views enter through functors made by slot() and end
 * in the _q_ methods, which act on the model and on the dialog's public interface. Two kinds of
 * model index circulate: those of the views, which belong to the proxy if there is one, and those
 * of the file system model. The two mapping methods convert between them, and an index must be
 * converted before it crosses over.
 */
#pragma once

// The private side of RemoteFileDialogBase: its state, its form and the
// widget classes of the form. Shared by the dialog's sources only.

#include "libs/util-gui/remotefiledialogbase.h"

#include <QCompleter>
#include <QMetaObject>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTreeView>

#include <functional>

class QAction;
class QActionGroup;
class QDialogButtonBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RemoteFileSystemModel;
class RemoteSidebar;
class RemoteUrlModel;

class RemoteFSCompleter : public QCompleter
{
public:
    RemoteFSCompleter(RemoteFileSystemModel *model, QObject *parent);
    // Counterpart of splitPath: QCompleter uses splitPath to cut the typed text into one piece for
    // each level of the model, and this method to turn a match back into text. The two must agree
    // on separators and on the root, or completions will not match what was typed.
    QString pathFromIndex(const QModelIndex &index) const override;
    QStringList splitPath(const QString &path) const override;

    QAbstractProxyModel *proxyModel = nullptr;
    RemoteFileSystemModel *sourceModel = nullptr;

private:
    RemoteFileSystemModel *fileSystemModel() const;
};

// The list of this box is filled on demand: opening it rebuilds the entries from the current root
// and m_history, so changes made to urlModel in between do not last.
class RemoteFileDialogBaseComboBox : public QComboBox
{
public:
    explicit RemoteFileDialogBaseComboBox(QWidget *parent = nullptr) : QComboBox(parent) {}
    // Must come before setHistory or showPopup, as both follow d_ptr without testing it. They also
    // need urlModel to be set.
    void init(RemoteFileDialogBasePrivate *d_pointer);
    void showPopup() override;
    void setHistory(const QStringList &paths);
    QStringList history() const { return m_history; }
    void paintEvent(QPaintEvent *event) override;

    RemoteUrlModel *urlModel = nullptr;

private:
    RemoteFileDialogBasePrivate *d_ptr = nullptr;
    QStringList m_history;
};

class RemoteFileDialogBaseLineEdit : public QLineEdit
{
public:
    explicit RemoteFileDialogBaseLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
    void init(RemoteFileDialogBasePrivate *d_pointer) { d_ptr = d_pointer; }
    void keyPressEvent(QKeyEvent *event) override;

private:
    RemoteFileDialogBasePrivate *d_ptr = nullptr;
};

class RemoteFileDialogBaseListView : public QListView
{
public:
    explicit RemoteFileDialogBaseListView(QWidget *parent = nullptr) : QListView(parent) {}
    void init(RemoteFileDialogBasePrivate *d_pointer);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    RemoteFileDialogBasePrivate *d_ptr = nullptr;
};

class RemoteFileDialogBaseTreeView : public QTreeView
{
public:
    explicit RemoteFileDialogBaseTreeView(QWidget *parent = nullptr) : QTreeView(parent) {}
    void init(RemoteFileDialogBasePrivate *d_pointer);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    RemoteFileDialogBasePrivate *d_ptr = nullptr;
};

// The widgets of the dialog's form; the widgets themselves are children of
// the dialog.
struct RemoteFileDialogBaseForm
{
    QGridLayout *gridLayout = nullptr;
    QLabel *lookInLabel = nullptr;
    QHBoxLayout *hboxLayout = nullptr;
    RemoteFileDialogBaseComboBox *lookInCombo = nullptr;
    QToolButton *backButton = nullptr;
    QToolButton *forwardButton = nullptr;
    QToolButton *toParentButton = nullptr;
    QToolButton *newFolderButton = nullptr;
    QToolButton *listModeButton = nullptr;
    QToolButton *detailModeButton = nullptr;
    QSplitter *splitter = nullptr;
    RemoteSidebar *sidebar = nullptr;
    QFrame *frame = nullptr;
    QVBoxLayout *vboxLayout = nullptr;
    // The current page is what viewMode() goes by: it compares the page with the list view's
    // parent widget. Each view must therefore sit directly on a page of its own.
    QStackedWidget *stackedWidget = nullptr;
    QWidget *page = nullptr;
    QVBoxLayout *vboxLayout1 = nullptr;
    RemoteFileDialogBaseListView *listView = nullptr;
    QWidget *page_2 = nullptr;
    QVBoxLayout *vboxLayout2 = nullptr;
    RemoteFileDialogBaseTreeView *treeView = nullptr;
    QLabel *fileNameLabel = nullptr;
    RemoteFileDialogBaseLineEdit *fileNameEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *fileTypeLabel = nullptr;
    QComboBox *fileTypeCombo = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi();
};

class RemoteFileDialogBasePrivate
{
public:
    explicit RemoteFileDialogBasePrivate(RemoteFileDialogBase *dialog) : q(dialog) {}

    RemoteFileDialogBase *q;
    // Null means that the views show the file system model directly. Code that needs the columns
    // as displayed must take the proxy if set, else the model.
    QAbstractProxyModel *proxyModel = nullptr;
    RemoteFileSystemModel *model = nullptr;
    RemoteFSCompleter *completer = nullptr;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString defaultSuffix;
    QString setWindowTitle;
    QStringList currentHistory;
    // Position of the shown directory in currentHistory, -1 while nothing has been visited. This
    // trail serves the back and forward buttons and is separate from the recent places kept by the
    // combo box, which alone are saved.
    int currentHistoryLocation = -1;
    QAction *renameAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *showHiddenAction = nullptr;
    QAction *newFolderAction = nullptr;
    bool useDefaultCaption = true;
    // While set, retranslateStrings installs the catch-all filter again, so that its text follows
    // the language.
    bool defaultFileTypes = true;
    bool fileNameLabelExplicitlySet = false;
    QStringList nameFilters;
    RemoteFileDialogBaseForm ui;
    QString acceptLabel;
    // A QPointer, because the receiver belongs to the caller and may be destroyed first; it then
    // reads as null.
    QPointer<QObject> receiverToDisconnectOnClose;
    QByteArray memberToDisconnectOnClose;
    QByteArray signalToDisconnectOnClose;
    QFileDialog::Options opts;
    // The model's (or proxy's) rowsInserted, followed by _q_rowsInserted.
    QMetaObject::Connection rowsInsertedConnection;

    // One of the slots below as a functor for the dialog's connections: it
    // runs while this part of the dialog lives, and not while the dialog's
    // widgets go after it.
    template <typename... Args>
    std::function<void(Args...)> slot(void (RemoteFileDialogBasePrivate::*method)(Args...))
    {
        // Captures the dialog and not this, so each call can ask whether the private part still
        // exists before touching it. The parameter types come from the method: _q_goToDirectory
        // yields a functor taking const QString &, while _q_goHome yields one without parameters,
        // which Qt also accepts for signals that carry arguments, such as
        // QAction::triggered(bool).
        RemoteFileDialogBase *dialog = q;
        return [dialog, method](Args... args) {
            if (RemoteFileDialogBasePrivate *part = dialog->d.get())
                (part->*method)(args...);
        };
    }

    // Construction, modes and acceptance.
    void init(const QString &directory, const QString &nameFilter, const QString &caption);
    void createWidgets();
    void createToolButtons();
    void createMenuActions();
    void setUpViews();
    void retranslateWindowTitle();
    void retranslateStrings();
    void updateFileNameLabel();
    static QString initialSelection(const QString &path);
    QStringList typedFiles() const;
    qint64 maxNameLength(const QString &path) const;
    void emitSelection(const QStringList &files);
    bool acceptAnyFile(const QString &file);
    bool acceptExistingFiles(const QStringList &files);
    void acceptDirectory(const QStringList &files);
    void updateOkButtonForAnyFile(const QString &file, const QString &lineEditText, bool &enable,
                                  bool &openDirectory);
    QFileDialog::DialogLabel acceptButtonRole() const;
    QPushButton *acceptButton() const;

    // Views, proxy and items.
    QModelIndex mapToSource(const QModelIndex &index) const;
    QModelIndex mapFromSource(const QModelIndex &index) const;
    QModelIndex rootIndex() const;
    void setRootIndex(const QModelIndex &index) const;
    QModelIndex select(const QModelIndex &index) const;
    QAbstractItemView *currentView() const;
    QString rootPath() const;
    QString lineEditText() const;
    void setLineEditText(const QString &text);
    // The navigation slots ask the list view for selected rows and for the current item even in
    // detail mode. That gives the right answer only as long as both views use the same selection
    // model.
    void shareSelectionModel();
    void connectSelectionModel();

    // Keys in the views: whether the dialog handled it.
    bool itemViewKeyboardEvent(QKeyEvent *event);

    // Navigation and state.
    void saveSettings();
    void restoreSettings();
    void enterIndex(const QModelIndex &index);

    void _q_pathChanged(const QString &newPath);
    void _q_navigateBackward();
    void _q_navigateForward();
    void _q_navigateToParent();
    void _q_createDirectory();
    void _q_showListView();
    void _q_showDetailsView();
    void _q_showContextMenu(const QPoint &position);
    void _q_renameCurrent();
    void _q_deleteCurrent();
    void _q_showHidden();
    void _q_updateOkButton();
    void _q_currentChanged(const QModelIndex &index);
    void _q_enterDirectory(const QModelIndex &index);
    void _q_goToDirectory(const QString &path);
    void _q_useNameFilter(int index);
    void _q_selectionChanged();
    void _q_goToUrl(const QUrl &url);
    void _q_goHome();
    void _q_showHeader(QAction *action);
    void _q_autoCompleteFileName(const QString &text);
    void _q_rowsInserted(const QModelIndex &parent);
    void _q_fileRenamed(const QString &path, const QString &oldName, const QString &newName);

    static QString workingDirectory(const QString &path);
    // Static, so it is common to all dialogs of the process; a non-empty value takes precedence
    // over the directory in a saved state.
    static QString lastVisitedDir();
    static void setLastVisitedDir(const QString &dir);
    static QStringList filterPatterns(const QString &filter);
    static QString strippedFilterName(const QString &filter);
    static QStringList splitFilterText(const QString &filter);
    static QString cleanDirectoryPath(const QString &path);
};
