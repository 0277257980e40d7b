#pragma once

// Entry points of the program's file dialogs and the state they share: the
// last directory used for each kind of dialog, on this machine and on the
// far side, and the switches that make dialogs browse the local file system
// while a remote host is connected (or none is).
//
// Every chooser starts in the directory remembered for its caption when the
// caller gives none, and remembers the directory of what the user chose.
// Remote choosers return plain remote paths (without the remote prefix).

#include "libs/util-gui/kyrutilgui_global.h"
#include "libs/util-gui/remotefiledialog.h"

#include <QFileDialog>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

class QWidget;

namespace FileDialog {

// Key text -> last directory used for it. The configuration reads and
// writes these maps ("local directories", "remote directories").
extern KYR_UTIL_GUI_EXPORT QMap<QString, QString> localDirectories;
extern KYR_UTIL_GUI_EXPORT QMap<QString, QString> remoteDirectories;

// While set (the default), every remote and source-code chooser browses the
// local file system.
KYR_UTIL_GUI_EXPORT void setAllFilesLocal(bool on);
KYR_UTIL_GUI_EXPORT bool allFilesLocal();
// While set, source-code choosers browse the local file system.
KYR_UTIL_GUI_EXPORT void setSourcesLocal(bool on);
KYR_UTIL_GUI_EXPORT bool sourcesLocal();

// The remembered-directory key of a caption: without a leading "Choose ",
// then "Save ", then "Open ", lower-cased.
KYR_UTIL_GUI_EXPORT QString directoryKey(const QString &caption);
// The suffix of a single filter's first pattern ("Report files (*.rep)"
// gives "rep"); null for several filters or no suffix.
KYR_UTIL_GUI_EXPORT QString suffixFromFilter(const QString &filter);

KYR_UTIL_GUI_EXPORT QString getLocalExistingDirectory(QWidget *parent = nullptr, const QString &caption = QString(),
                                                      const QString &dir = QString(),
                                                      QFileDialog::Options options = QFileDialog::ShowDirsOnly);
KYR_UTIL_GUI_EXPORT QString getLocalOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                                 const QString &dir = QString(), const QString &filter = QString(),
                                                 QString *selectedFilter = nullptr,
                                                 QFileDialog::Options options = QFileDialog::Options());
KYR_UTIL_GUI_EXPORT QStringList getLocalOpenFileNames(QWidget *parent = nullptr, const QString &caption = QString(),
                                                      const QString &dir = QString(),
                                                      const QString &filter = QString(),
                                                      QString *selectedFilter = nullptr,
                                                      QFileDialog::Options options = QFileDialog::Options());
KYR_UTIL_GUI_EXPORT QString getLocalSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                                 const QString &dir = QString(), const QString &filter = QString(),
                                                 QString *selectedFilter = nullptr,
                                                 QFileDialog::Options options = QFileDialog::Options());

KYR_UTIL_GUI_EXPORT QString getRemoteExistingDirectory(QWidget *parent = nullptr, const QString &caption = QString(),
                                                       const QString &dir = QString(),
                                                       QFileDialog::Options options = QFileDialog::ShowDirsOnly);
KYR_UTIL_GUI_EXPORT QString getRemoteOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                                  const QString &dir = QString(), const QString &filter = QString(),
                                                  QString *selectedFilter = nullptr,
                                                  QFileDialog::Options options = QFileDialog::Options());
KYR_UTIL_GUI_EXPORT QStringList getRemoteOpenFileNames(QWidget *parent = nullptr,
                                                       const QString &caption = QString(),
                                                       const QString &dir = QString(),
                                                       const QString &filter = QString(),
                                                       QString *selectedFilter = nullptr,
                                                       QFileDialog::Options options = QFileDialog::Options());
KYR_UTIL_GUI_EXPORT QString getRemoteSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                                  const QString &dir = QString(), const QString &filter = QString(),
                                                  QString *selectedFilter = nullptr,
                                                  QFileDialog::Options options = QFileDialog::Options());
KYR_UTIL_GUI_EXPORT QString getRemoteExecutableFileName(QWidget *parent = nullptr,
                                                        const QString &caption = QString(),
                                                        const QString &dir = QString(),
                                                        QFileDialog::Options options = QFileDialog::Options());

KYR_UTIL_GUI_EXPORT QString getSourceCodeExistingDirectory(QWidget *parent = nullptr,
                                                           const QString &caption = QString(),
                                                           const QString &dir = QString(),
                                                           QFileDialog::Options options = QFileDialog::ShowDirsOnly);
KYR_UTIL_GUI_EXPORT QString getSourceCodeFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                                  const QString &dir = QString(), const QString &filter = QString(),
                                                  QString *selectedFilter = nullptr,
                                                  QFileDialog::Options options = QFileDialog::Options());
KYR_UTIL_GUI_EXPORT QStringList getSourceCodeFileNames(QWidget *parent = nullptr,
                                                       const QString &caption = QString(),
                                                       const QString &dir = QString(),
                                                       const QString &filter = QString(),
                                                       QString *selectedFilter = nullptr,
                                                       QFileDialog::Options options = QFileDialog::Options());
KYR_UTIL_GUI_EXPORT QString getSourceCodeSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                                      const QString &dir = QString(),
                                                      const QString &filter = QString(),
                                                      QString *selectedFilter = nullptr,
                                                      QFileDialog::Options options = QFileDialog::Options());

// Shows only executables and directories while an executable filter is
// selected in its parent QFileDialog.
class KYR_UTIL_GUI_EXPORT LocalExecutableFileProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(LocalExecutableFileProxyModel)

public:
    explicit LocalExecutableFileProxyModel(QObject *parent = nullptr);
    bool executablesOnly = true;

public slots:
    void filterSelected(const QString &filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// The same for a RemoteFileDialog, on top of its side's filtering.
class KYR_UTIL_GUI_EXPORT RemoteExecutableFileProxyModel : public RemoteProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteExecutableFileProxyModel)

public:
    explicit RemoteExecutableFileProxyModel(QObject *parent = nullptr);
    bool executablesOnly = true;

public slots:
    void filterSelected(const QString &filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

// Keeps a remote save dialog's default suffix that of the selected filter.
class KYR_UTIL_GUI_EXPORT RemoteFileDialogFilterMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteFileDialogFilterMonitor)

public:
    explicit RemoteFileDialogFilterMonitor(RemoteFileDialog *dialog);

public slots:
    void filterUpdated(const QString &filter);

private:
    RemoteFileDialog *m_dialog;
};

} // namespace FileDialog
