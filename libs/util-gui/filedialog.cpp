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

namespace {

using LocalFileChooser = QString (*)(QWidget *, const QString &, const QString &, const QString &, QString *,
                                     QFileDialog::Options);

// Runs the chooser; without a directory it starts in the one remembered
// for the caption and remembers the chosen file's directory for it.
QString chooseLocalFileRemembered(LocalFileChooser chooser, QWidget *parent, const QString &caption,
                                  const QString &directory, const QString &filter, QString *selectedFilter,
                                  QFileDialog::Options options)
{
    const QString start = directory.isEmpty() ? FileDialog::localDirectories.value(caption) : directory;
    const QString chosen = chooser(parent, caption, start, filter, selectedFilter, options);
    if (!chosen.isEmpty() && directory.isEmpty())
        FileDialog::localDirectories.insert(caption, QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace

QString FileDialog::getLocalOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter, QString *selectedFilter,
                                         QFileDialog::Options options)
{
    return chooseLocalFileRemembered(&QFileDialog::getOpenFileName, parent, caption, directory, filter,
                                     selectedFilter, options);
}

QString FileDialog::getSourceCodeSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                              const QString &filter, QString *selectedFilter,
                                              QFileDialog::Options options)
{
    return chooseLocalFileRemembered(&QFileDialog::getSaveFileName, parent, caption, directory, filter,
                                     selectedFilter, options);
}
