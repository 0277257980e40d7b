/*
 * Presents a file dialog whose state sits in one privately held object, so users of the class do
 * not see its widgets or its model. The boolean properties store nothing of their own: they read
 * and write single option flags through testOption and setOption, three of them negated.
 * Navigation and restored state both reach the shown directory through setDirectory, while typed
 * names pass through virtual operations that a subclass can replace. Places, history and column
 * layout travel together through saveState and restoreState.
 */
#pragma once

// The library's file dialog: the user picks files or directories on this
// machine or, through paths that carry the remote prefix, on the remote
// host. It browses through a RemoteFileSystemModel, always uses "/" as the
// separator and never hands over to a native dialog. Its interface is that
// of a classic file dialog; RemoteFileDialog adapts typed text to the
// remote host through the three virtual operations.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include <memory>

class QAbstractItemDelegate;
class QAbstractProxyModel;
class QFileIconProvider;
class QModelIndex;
class RemoteFileDialogBasePrivate;

// The directories-only file mode (value 4), without the toolkit's
// deprecation of its name.
constexpr QFileDialog::FileMode DirectoryOnlyMode = QFileDialog::FileMode(4);

// Start values for the protected constructor. A caller sets the fields it needs; the rest stand
// for no parent, any file and no options.
struct RemoteFileDialogBaseArgs
{
    QWidget *parent = nullptr;
    QString caption;
    QString directory;
    QString selection;
    QString filter;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::Options options;
};

class KYR_UTIL_GUI_EXPORT RemoteFileDialogBase : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteFileDialogBase)
    Q_PROPERTY(QFileDialog::ViewMode viewMode READ viewMode WRITE setViewMode)
    Q_PROPERTY(QFileDialog::FileMode fileMode READ fileMode WRITE setFileMode)
    Q_PROPERTY(QFileDialog::AcceptMode acceptMode READ acceptMode WRITE setAcceptMode)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly DESIGNABLE false)
    Q_PROPERTY(bool resolveSymlinks READ resolveSymlinks WRITE setResolveSymlinks DESIGNABLE false)
    Q_PROPERTY(bool confirmOverwrite READ confirmOverwrite WRITE setConfirmOverwrite DESIGNABLE false)
    Q_PROPERTY(QString defaultSuffix READ defaultSuffix WRITE setDefaultSuffix)
    Q_PROPERTY(bool nameFilterDetailsVisible READ isNameFilterDetailsVisible WRITE setNameFilterDetailsVisible
                   DESIGNABLE false)
    Q_PROPERTY(QFileDialog::Options options READ options WRITE setOptions)

public:
    RemoteFileDialogBase(QWidget *parent, Qt::WindowFlags flags);
    explicit RemoteFileDialogBase(QWidget *parent = nullptr, const QString &caption = QString(),
                                  const QString &directory = QString(), const QString &filter = QString());
    // Has no body here because d points to a class that is still incomplete at this point, and
    // unique_ptr needs the full class to delete it.
    ~RemoteFileDialogBase() override;

    void setDirectory(const QString &directory);
    // A relative QDir is resolved against the current directory of the process before the text
    // overload sees it.
    void setDirectory(const QDir &directory) { setDirectory(directory.absolutePath()); }
    QDir directory() const;

    void selectFile(const QString &filename);
    QStringList selectedFiles() const;

    void setNameFilter(const QString &filter);
    void setNameFilters(const QStringList &filters);
    QStringList nameFilters() const;
    void selectNameFilter(const QString &filter);
    QString selectedNameFilter() const;
    // The same five under their older names.
    void setFilter(const QString &filter) { setNameFilter(filter); }
    void setFilters(const QStringList &filters) { setNameFilters(filters); }
    QStringList filters() const { return nameFilters(); }
    void selectFilter(const QString &filter) { selectNameFilter(filter); }
    QString selectedFilter() const { return selectedNameFilter(); }

    // Shares its name with the older text overload, so the argument type alone decides whether
    // name patterns or kinds of entries are set. The hidden-files action uses this one to add or
    // drop QDir::Hidden.
    void setFilter(QDir::Filters filters);
    QDir::Filters filter() const;

    void setViewMode(QFileDialog::ViewMode mode);
    QFileDialog::ViewMode viewMode() const;
    void setFileMode(QFileDialog::FileMode mode);
    QFileDialog::FileMode fileMode() const;
    void setAcceptMode(QFileDialog::AcceptMode mode);
    QFileDialog::AcceptMode acceptMode() const;

    void setOption(QFileDialog::Option option, bool on = true);
    bool testOption(QFileDialog::Option option) const;
    void setOptions(QFileDialog::Options options);
    QFileDialog::Options options() const;

    void setReadOnly(bool enabled) { setOption(QFileDialog::ReadOnly, enabled); }
    bool isReadOnly() const { return testOption(QFileDialog::ReadOnly); }
    // The flag records the opposite of the property, hence the negation: setResolveSymlinks(false)
    // sets DontResolveSymlinks, and with no options set links are resolved.
    void setResolveSymlinks(bool enabled) { setOption(QFileDialog::DontResolveSymlinks, !enabled); }
    bool resolveSymlinks() const { return !testOption(QFileDialog::DontResolveSymlinks); }
    void setConfirmOverwrite(bool enabled) { setOption(QFileDialog::DontConfirmOverwrite, !enabled); }
    bool confirmOverwrite() const { return !testOption(QFileDialog::DontConfirmOverwrite); }
    void setNameFilterDetailsVisible(bool enabled) { setOption(QFileDialog::HideNameFilterDetails, !enabled); }
    bool isNameFilterDetailsVisible() const { return !testOption(QFileDialog::HideNameFilterDetails); }

    void setDefaultSuffix(const QString &suffix);
    QString defaultSuffix() const;

    void setLabelText(QFileDialog::DialogLabel label, const QString &text);
    QString labelText(QFileDialog::DialogLabel label) const;

    void setHistory(const QStringList &paths);
    // Appends the shown directory if the stored list lacks it, so the result can be longer than
    // the list given to setHistory.
    QStringList history() const;
    void setSidebarUrls(const QList<QUrl> &urls);
    QList<QUrl> sidebarUrls() const;
    QByteArray saveState() const;
    bool restoreState(const QByteArray &state);

    void setProxyModel(QAbstractProxyModel *model);
    QAbstractProxyModel *proxyModel() const;
    void setItemDelegate(QAbstractItemDelegate *delegate);
    QAbstractItemDelegate *itemDelegate() const;
    void setIconProvider(QFileIconProvider *provider);
    QFileIconProvider *iconProvider() const;

    using QDialog::open;
    // This overload would hide QDialog::open() without arguments; the using declaration above
    // keeps both callable.
    void open(QObject *receiver, const char *member);
    void setVisible(bool visible) override;

    static QString getOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                   const QString &dir = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QStringList getOpenFileNames(QWidget *parent = nullptr, const QString &caption = QString(),
                                        const QString &dir = QString(), const QString &filter = QString(),
                                        QString *selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options());
    static QString getSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                   const QString &dir = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    // Takes no name filter. Options passed by the caller replace the ShowDirsOnly default instead
    // of adding to it, so a caller who still wants it must include it.
    static QString getExistingDirectory(QWidget *parent = nullptr, const QString &caption = QString(),
                                        const QString &dir = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);

signals:
    void fileSelected(const QString &file);
    void filesSelected(const QStringList &files);
    void currentChanged(const QString &path);
    // Entering a directory and going up emit this after setDirectory, so receivers already see the
    // new directory. The back, forward and home slots just call setDirectory.
    void directoryEntered(const QString &directory);
    void filterSelected(const QString &filter);

public slots:
    void done(int result) override;
    void accept() override;

protected:
    explicit RemoteFileDialogBase(const RemoteFileDialogBaseArgs &args);
    void changeEvent(QEvent *event) override;

    virtual QString tildeExpansion(const QString &text, bool *expanded = nullptr);
    virtual QString getEnvironmentVariable(const QString &text);
    // The private part calls this through the dialog when it matches typed text to rows, so an
    // override also decides what gets selected while the user types.
    virtual QStringList typedFiles() const;

private:
    friend class RemoteFileDialogBasePrivate;
    friend class RemoteFSCompleter;
    // As a member it is destroyed before the QDialog base deletes the child widgets. Signals from
    // those widgets can therefore arrive when the private part is gone, which is why its slots are
    // connected through a checking functor.
    std::unique_ptr<RemoteFileDialogBasePrivate> d;

};
