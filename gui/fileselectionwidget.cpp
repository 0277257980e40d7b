/*
 * Joins a line edit to a button that is tied, at construction, to one of four browse slots. Each
 * slot runs a FileDialog function with the stored caption and directory and passes the result to
 * showChosen, which turns it into the text of the line edit.
 */
#include "gui/fileselectionwidget.h"

#include "libs/util-gui/filedialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A chosen path as the line edit shows it.
QString quotedWhenBlank(const QString &path)
{
    // The path /a b/c comes back as "/a b/c" with the quotes, while /a/b comes back unchanged.
    if (!path.contains(QLatin1Char(' ')))
        return path;
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

FileSelectionWidget::FileSelectionWidget(int mode, const QString &caption, const QString &directory,
                                         const QString &filter, QWidget *parent)
    : QWidget(parent), m_lineEdit(new QLineEdit(this)), m_browseButton(new QPushButton(this)), m_caption(caption),
      m_directory(directory), m_filter(filter)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_browseButton);
    m_browseButton->setIcon(QIcon(QStringLiteral(":/kyr/folder_icon.xpm")));
    connectBrowseButton(mode);
}

QString FileSelectionWidget::text() const
{
    return m_lineEdit ? m_lineEdit->text() : QString();
}

void FileSelectionWidget::setText(const QString &text)
{
    if (m_lineEdit)
        m_lineEdit->setText(text);
}

void FileSelectionWidget::connectBrowseButton(int mode)
{
    // A pointer to the chosen slot lets one connect() serve every mode. The mode is a plain int,
    // so a value outside the enum can arrive; the default case returns before the null pointer
    // would reach connect().
    void (FileSelectionWidget::*browse)() = nullptr;
    switch (mode) {
    case ExistingDirectory:
        browse = &FileSelectionWidget::browseForExistingDirectory;
        break;
    case OpenFile:
        browse = &FileSelectionWidget::browseForOpenFile;
        break;
    case OpenFiles:
        browse = &FileSelectionWidget::browseForOpenFiles;
        break;
    case SaveFile:
        browse = &FileSelectionWidget::browseForSaveFile;
        break;
    default:
        return;
    }
    connect(m_browseButton, &QPushButton::clicked, this, browse);
}

void FileSelectionWidget::browseForExistingDirectory()
{
    // The single path is wrapped in a list to suit showChosen. An empty path becomes a list with
    // one empty entry, which is dropped there. The filter plays no part when choosing a directory.
    showChosen({FileDialog::getRemoteExistingDirectory(this, m_caption, m_directory, QFileDialog::ShowDirsOnly)});
}

void FileSelectionWidget::browseForOpenFile()
{
    showChosen({FileDialog::getSourceCodeFileName(this, m_caption, m_directory, m_filter)});
}

void FileSelectionWidget::browseForOpenFiles()
{
    // This chooser already returns a list, so it is passed on as it is.
    showChosen(FileDialog::getRemoteOpenFileNames(this, m_caption, m_directory, m_filter));
}

void FileSelectionWidget::browseForSaveFile()
{
    showChosen({FileDialog::getRemoteSaveFileName(this, m_caption, m_directory, m_filter)});
}

void FileSelectionWidget::showChosen(const QStringList &paths)
{
    // Empty entries are skipped, and the line edit is written only if something remains. The paths
    // /a/x and /b c/y are shown as /a/x "/b c/y".
    QStringList shown;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            shown.append(quotedWhenBlank(path));
    }
    if (!shown.isEmpty())
        setText(shown.join(QLatin1Char(' ')));
}

#include "moc_fileselectionwidget.cpp"
