#pragma once

// "Send a Signal": the user picks a signal of the target system (or any
// number from 1 to 127 under "Other") for the processes in focus, and sends
// it to the processes or, as a hidden debugging aid, to their debuggers.
// The dialog only collects the choice; its caller sends it.

#include "config/fixedheightdialog.h"

#include <QString>

#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSpinBox;
class VProcessGroup;

class SendSignalDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    SendSignalDialog(QWidget *parent, VProcessGroup *group);
    ~SendSignalDialog() override;

    // The data of the current entry, or the spin box's number under "Other".
    int signal() const;
    // "process" or "debugger".
    QString target() const { return m_target; }

signals:
    void launchAssistant(const QString &page);

private slots:
    void signalChosen(int index);
    void sendToProcesses();
    void sendToDebuggers();
    void cancelClicked();
    void showHelp();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Ui;

    QString m_target = QStringLiteral("process");
    std::unique_ptr<Ui> ui;

    Q_DISABLE_COPY(SendSignalDialog)
};
