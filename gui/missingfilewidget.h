#pragma once

// The banner a code editor shows in place of a file that cannot be opened
// at its recorded location: it names the file, lets the user browse for a
// local copy (only files of that name are offered), links to the help page
// on lost source files, and turns the mouse's back and forward buttons
// into navigation requests.

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class MissingFileWidget : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(MissingFileWidget)

public:
    MissingFileWidget(const QString &debugPath, QWidget *parent);
    ~MissingFileWidget() override;

    QString debugPath() const { return m_debugPath; }
    QLineEdit *fileLineEdit() const { return m_fileLineEdit; }

signals:
    void localPathSelected(const QString &localPath);
    void goBackInNavigationHistory();
    void goForwardInNavigationHistory();
    void launchAssistant(const QString &page);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private slots:
    void browseForFile();
    void showHelp();

private:
    void buildForm();

    QString m_debugPath;
    QLabel *m_label = nullptr;
    QLineEdit *m_fileLineEdit = nullptr;
    QPushButton *m_browsePushButton = nullptr;
    QPushButton *m_helpPushButton = nullptr;
};
