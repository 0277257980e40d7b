#pragma once

// The panel a code editor shows in place of the text when its file cannot
// be read: it names the file and lets the user pick a local copy.

#include <QFrame>
#include <QString>

class QLabel;

class MissingFileWidget : public QFrame
{
    Q_OBJECT

public:
    MissingFileWidget(const QString &debugPath, QWidget *parent);

    QString debugPath() const { return m_debugPath; }

public slots:
    // Asks for a local copy of the file; emits localPathSelected when one
    // was chosen.
    void chooseLocalPath();

signals:
    void localPathSelected(const QString &localPath);
    void goBackInNavigationHistory();
    void goForwardInNavigationHistory();
    void launchAssistant(const QString &page);

private:
    QString m_debugPath;
    QLabel *m_message = nullptr;
};
