#pragma once

// The vi-style editing handler of a text widget. It watches the widget's
// key events once installed; the editing commands themselves are not
// built yet, so keys reach the widget unchanged.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace Scrivel {
namespace FakeVim {

class FakeVimHandler : public QObject
{
    Q_OBJECT

public:
    FakeVimHandler(QWidget *widget, QObject *parent);

    void installEventFilter();
    void setCurrentFileName(const QString &fileName) { m_fileName = fileName; }
    QString currentFileName() const { return m_fileName; }
    // Shows a message in the command line.
    void showBlackMessage(const QString &message);
    // Opens the command line with the text typed so far.
    void startCommandInput(const QString &text = QString());

signals:
    void commandBufferChanged(const QString &contents, int cursorPos);

private:
    QPointer<QWidget> m_widget;
    QString m_fileName;
    bool m_installed = false;
};

} // namespace FakeVim
} // namespace Scrivel
