#pragma once

// "Send a Signal": the user picks a signal (or any number from 1 to 127
// under "Other") for the processes of a group, and sends it to the
// processes or, as a debugging aid, to their debuggers. The dialog only
// collects the choice; its caller sends it.

#include <QDialog>

class QComboBox;
class QSpinBox;
class VProcessGroup;

class SendSignalDialog : public QDialog
{
    Q_OBJECT

public:
    SendSignalDialog(QWidget *parent, VProcessGroup *group);

    // The chosen signal's number, or the number typed for "Other".
    int signalNumber() const;
    // "process" after "Send to processes", "debugger" after "Send to
    // debuggers".
    QString signalTarget() const { return m_target; }

    QComboBox *signalList() const { return m_signals; }
    QSpinBox *otherNumber() const { return m_other; }

signals:
    void launchAssistant(const QString &page);

private:
    void send(const QString &target);
    void updateOther();

    QComboBox *m_signals = nullptr;
    QSpinBox *m_other = nullptr;
    QString m_target = QStringLiteral("process");
};
