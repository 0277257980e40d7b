#include "libs/util-gui/filedialog.h"

#include <QFileInfo>

QMap<QString, QString> FileDialog::localDirectories;
QMap<QString, QString> FileDialog::remoteDirectories;
bool FileDialog::s_allFilesLocal = false;
bool FileDialog::s_sourcesLocal = false;

void FileDialog::setAllFilesLocal(bool on)
{
    s_allFilesLocal = on;
}

bool FileDialog::allFilesLocal()
{
    return s_allFilesLocal;
}

void FileDialog::setSourcesLocal(bool on)
{
    s_sourcesLocal = on;
}

bool FileDialog::sourcesLocal()
{
    return s_sourcesLocal;
}

QString FileDialog::getLocalOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter, QString *selectedFilter,
                                         QFileDialog::Options options)
{
    const QString start = directory.isEmpty() ? localDirectories.value(caption) : directory;
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, start, filter, selectedFilter, options);
    if (!chosen.isEmpty() && directory.isEmpty())
        localDirectories.insert(caption, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString FileDialog::getSourceCodeSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                              const QString &filter, QString *selectedFilter,
                                              QFileDialog::Options options)
{
    const QString start = directory.isEmpty() ? localDirectories.value(caption) : directory;
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter, options);
    if (!chosen.isEmpty() && directory.isEmpty())
        localDirectories.insert(caption, QFileInfo(chosen).absolutePath());
    return chosen;
}
