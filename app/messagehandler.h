#pragma once

// The program's Qt message handler. Every diagnostic passes through it:
// a few start-up failures of Qt end the program, known noise is dropped
// unless its show switch is enabled, with the console-error flag every
// message is echoed to standard error (the timing log's records always
// are), every message that passes reaches
// the message listeners, and in GUI mode critical and fatal messages open
// "Error" and "Fatal Error" boxes. A fatal message ends the process, and
// Qt's own missing signal/slot and deadlock warnings abort it.

#include <QString>
#include <QtGlobal>

class QWidget;

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// Sets up the listeners' program identity and installs qtMessageHandler;
// the start-up calls this before anything else.
void installMessageHandler();

// true: messages are echoed to standard error and no message boxes are shown.
void setConsoleErrorFlag(bool enabled);
bool consoleErrorFlag();

// The parent of the message boxes: the main window while it exists, null
// before it is built and once the shutdown has begun.
void setMessageBoxParent(QWidget *parent);
QWidget *messageBoxParent();

// True when the message is known noise that is dropped (its show switch,
// if it has one, is not enabled), the offscreen platform's remarks on the
// window hints it cannot pass on among it.
bool isNoiseMessage(QtMsgType type, const QString &text, bool consoleError);

// The explanatory text added to the echoed and shown message (empty for
// most messages).
QString messageHint(const QMessageLogContext &context, const QString &text);
