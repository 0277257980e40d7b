#pragma once

// Entry points of the program's file dialogs and the state they share: the
// last directory used for each kind of file, on this machine and on the far
// side, and the switches that make dialogs browse the local file system
// while a remote host is connected.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QFileDialog>
#include <QMap>
#include <QString>

class QWidget;

class KYR_UTIL_GUI_EXPORT FileDialog
{
public:
    // Key text -> last directory used for it. The configuration reads and
    // writes these maps ("local directories", "remote directories").
    static QMap<QString, QString> localDirectories;
    static QMap<QString, QString> remoteDirectories;

    // While set, every remote file dialog browses the local file system.
    static void setAllFilesLocal(bool on);
    static bool allFilesLocal();
    // While set, source-code file dialogs browse the local file system.
    static void setSourcesLocal(bool on);
    static bool sourcesLocal();

    // An open-file dialog on the local file system. Without a directory it
    // starts in the one remembered for the caption and remembers the chosen
    // file's directory for it. The chosen path; empty when cancelled.
    static QString getLocalOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                        const QString &directory = QString(), const QString &filter = QString(),
                                        QString *selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options());

    // A save-file dialog for a source file, with the remembered directory
    // of the open dialog. Browses the local file system (the far side's
    // browsing joins with the remote save). The chosen path; empty when
    // cancelled.
    static QString getSourceCodeSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                             const QString &directory = QString(),
                                             const QString &filter = QString(),
                                             QString *selectedFilter = nullptr,
                                             QFileDialog::Options options = QFileDialog::Options());

private:
    static bool s_allFilesLocal;
    static bool s_sourcesLocal;
};
