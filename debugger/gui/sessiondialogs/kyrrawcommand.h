#pragma once

// The Raw Command window: sends a debugger command typed by the user to
// the current process and shows the raw answer.

#include <QDockWidget>

class QLineEdit;
class QPlainTextEdit;
class RawOutputResponse;

class KyrRawCommand : public QDockWidget
{
    Q_OBJECT

public:
    explicit KyrRawCommand(QWidget *window);

    QString outputText() const;

public slots:
    void commandOutput(RawOutputResponse *response);
    void selectCurrentProcess();
    void disable();

private:
    QLineEdit *m_command = nullptr;
    QPlainTextEdit *m_output = nullptr;
};
