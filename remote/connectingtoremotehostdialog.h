#pragma once

// The dialog that accompanies a connection made by the remote launch
// manager: a connecting message with a busy indicator and a Cancel button,
// the login terminal of the SSH client (unfolding by itself at a prompt),
// then the outcome, where Return and Enter press OK (in the terminal pane
// too). A failed or cancelled reverse connection can offer to
// discard its request file. The manager drives every state change.

#include "config/fixedheightdialog.h"

#include <QString>

class AutoTerminalWidget;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class RemotePortal;

class ConnectingToRemoteHostDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    ConnectingToRemoteHostDialog(const QString &host, QWidget *parent = nullptr);
    ~ConnectingToRemoteHostDialog() override;

    // Whether the finished dialog shows the discard check box (checked).
    void setOfferDiscard(bool offer) { m_offerDiscard = offer; }
    bool offersDiscard() const { return m_offerDiscard; }

    // Shows the portal's login terminal, or hides the pane when it has none.
    void showTerminalOf(RemotePortal *portal);

    void showSuccess();
    void showFailure(const QString &reason);
    void showCancelled();

    bool isDiscardRequested() const;

    // The Cancel push button of the connecting state: pressing it only
    // emits its clicked signal.
    QPushButton *cancelButton() const { return m_cancelButton; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    AutoTerminalWidget *terminalWidget() const { return m_terminalWidget; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QCheckBox *discardCheckBox() const { return m_cbxDiscardRequest; }
    QString message() const;

public slots:
    // Escape and the window's close button press the visible button: OK in
    // a final state, Cancel while connecting.
    void reject() override;
    void updateFixedHeightConstraint(bool visible);

private:
    void setMessage(const QString &text);
    void finish();
    void replaceButtonsByOk();

    QString m_host;
    bool m_offerDiscard = false;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_messageLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    AutoTerminalWidget *m_terminalWidget = nullptr;
    QCheckBox *m_cbxDiscardRequest = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
