#pragma once

// The error reporting of the graphical program. Each message is shown in a
// non-modal ParallelMessageBox; one box is kept per message key (the first
// line of the message without its quoted names), so the same message from
// many processes, or again and again, lands in one box with a rank set or a
// repeat count. Messages can be mirrored to standard error
// (SHOW_CONSOLE_EXCEPTIONS), and a critical error restarts the session
// 2 seconds later through restartSession, which the main GUI connects to
// its kill-and-clear step (unless NO_RESTART_ON_CRITICAL_ERROR is on or
// the debugger's own running session raised it). GUI thread only.

#include "common/errors/exceptionhandler.h"

#include <QList>
#include <QMap>
#include <QPointer>

class ParallelMessageBox;
class QWidget;

class GuiExceptionHandler : public ExceptionHandler
{
    Q_OBJECT

public:
    // The parent owns the handler and is the last choice of parent for its
    // boxes.
    GuiExceptionHandler(bool interactive, QWidget *parent);
    ~GuiExceptionHandler() override;

    void showError(const Exception &e, const ExceptionUiInfo &info) override;
    void showErrorWithDetails(const Exception &e, const ExceptionUiInfo &info) override;

    // While any GUI handler is reporting an exception.
    static bool isHandlingException();
    // An exception was reported since the last clear().
    static bool wasExceptionReported();

    // The box key of a message: its first line without texts in double or
    // single quotes.
    static QString messageKey(const QString &message);

    // The box kept under the key; null when none.
    ParallelMessageBox *dialog(const QString &key) const;
    // The boxes kept, in the order of their keys.
    QList<ParallelMessageBox *> openDialogs() const;

signals:
    void restartSession();
    void active(bool isActive);

public slots:
    void handleException(Exception *e) override;
    // Forgets the boxes (they stay as they are) and any pending restart;
    // a restart timer already started still fires.
    void clear();
    void removeDialog(QString key);
    // Schedules one restart 2000 ms from now unless one is pending.
    void delayedRestartSession();
    void restartSessionNow();

private:
    void showRecord(const Exception &e, const ExceptionUiInfo &info);
    QWidget *boxParent() const;
    void fill(ParallelMessageBox *box, const ExceptionUiInfo &info);

    QWidget *m_parentWidget;
    QMap<QString, QPointer<ParallelMessageBox>> m_dialogs;
    bool m_restartPending = false;
};
