#pragma once

// A line edit with a folder button beside it. The button runs one of the
// program's file choosers, chosen by the mode the widget is made with, and
// writes what the user chose into the line edit; a path that contains a
// blank is written in double quotes, several files are separated by
// blanks. Cancelling a chooser leaves the text alone.

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;

class FileSelectionWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(FileSelectionWidget)

public:
    // The chooser the button runs; any other mode gives a button that does
    // nothing.
    enum Mode { ExistingDirectory = 0, OpenFile = 1, OpenFiles = 2, SaveFile = 3 };

    FileSelectionWidget(int mode, const QString &caption, const QString &directory, const QString &filter,
                        QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

public slots:
    void browseForExistingDirectory();
    void browseForOpenFile();
    void browseForOpenFiles();
    void browseForSaveFile();

private:
    void connectBrowseButton(int mode);
    void showChosen(const QStringList &paths);

    QLineEdit *m_lineEdit = nullptr;
    QPushButton *m_browseButton = nullptr;
    QString m_caption;
    QString m_directory;
    QString m_filter;
};
