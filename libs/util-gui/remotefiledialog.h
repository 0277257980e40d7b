#pragma once

// The file dialog that browses either this machine's file system or the
// remote host's. Remote paths are ordinary path texts that begin with the
// process-wide prefix ("remote:" until a remote system is connected),
// followed by the path on the remote host. The dialog adds the prefix to
// what goes in, strips it from what comes out, keeps its history, places
// and directory on the chosen side and hides the entries of the other.

#include "libs/util-gui/kyrutilgui_global.h"
#include "libs/util-gui/remotefiledialogbase.h"

#include <QSortFilterProxyModel>
#include <QString>

class QComboBox;

class KYR_UTIL_GUI_EXPORT RemoteFileDialog : public RemoteFileDialogBase
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteFileDialog)
    Q_PROPERTY(FileSystemLocation location READ location WRITE setLocation)

public:
    enum FileSystemLocation { LocalFileSystem = 0, RemoteFileSystem = 1, AnyFileSystem = 2 };
    Q_ENUM(FileSystemLocation)

    using Hook = void (*)(RemoteFileDialog *dialog);

    RemoteFileDialog(QWidget *parent, const QString &caption, const QString &directory = QString(),
                     const QString &filter = QString(), FileSystemLocation location = RemoteFileSystem);
    RemoteFileDialog(QWidget *parent, Qt::WindowFlags flags);
    ~RemoteFileDialog() override;

    // The process-wide settings; all are read and written under one
    // read-write lock, so they are safe on any thread.
    static QString remotePrefix();
    static void setRemotePrefix(const QString &prefix);
    static QString remoteHomeDirectory();
    static void setRemoteHomeDirectory(const QString &directory);
    static QString defaultWorkingDirectory();
    static void setDefaultWorkingDirectory(const QString &directory);
    static Hook hook();
    static void setHook(Hook hook);
    // The dialog initialised last; null once any dialog is destroyed. GUI
    // thread only.
    static RemoteFileDialog *instance();

    FileSystemLocation location() const { return m_location; }
    void setLocation(FileSystemLocation location);

    bool isRemotePath(const QString &path) const;
    QString mungePath(const QString &path) const;
    QString unmungePath(const QString &path) const;
    QStringList unmungePaths(const QStringList &paths) const;

    QString selectedFile() const;
    QStringList selectedFiles() const;

    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                        QFileDialog::Options options, FileSystemLocation location);
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter, QFileDialog::Options options,
                                   FileSystemLocation location);
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter, QString *selectedFilter,
                                        QFileDialog::Options options, FileSystemLocation location);
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter, QFileDialog::Options options,
                                   FileSystemLocation location);

    // Whether a path is on this machine: no ":" at all, or a drive root.
    static bool isLocalPath(const QString &path);

signals:
    void aboutToBeDestroyed();

public slots:
    void delayedCheckDirectory();
    void checkDirectory();
    void checkDirectory(const QString &text);

protected:
    QString tildeExpansion(const QString &text, bool *expanded = nullptr) override;
    QString getEnvironmentVariable(const QString &text) override;
    QStringList typedFiles() const override;

private:
    void init();
    void restrictHistory(const QString &prefix);
    void restrictSidebar(const QString &prefix);
    void moveToLocationDirectory(const QString &prefix);

    FileSystemLocation m_location = RemoteFileSystem;
    QComboBox *m_lookInCombo = nullptr;
};

// Between the file-system model and the views of a RemoteFileDialog: shows
// only the entries of the dialog's side and lists directories first.
class KYR_UTIL_GUI_EXPORT RemoteProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteProxyModel)

public:
    explicit RemoteProxyModel(QObject *parent = nullptr);

    int location = RemoteFileDialog::RemoteFileSystem;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
