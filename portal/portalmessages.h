#pragma once

// The portal messages that cross between the front end and a remote
// daemon: their command names and keys, and builders for the messages the
// front end sends on its own account. Both ends must agree on every text
// here.

#include "portal/clientmessage.h"

namespace PortalMessages {

// Sent by the front end (always as synchronous calls through the pipe).
inline QString createObject() { return QStringLiteral("create object"); }
inline QString destroyObject() { return QStringLiteral("destroy object"); }
inline QString invoke() { return QStringLiteral("invoke"); }
inline QString echo() { return QStringLiteral("echo"); }
inline QString expandVariables() { return QStringLiteral("expand variables"); }
inline QString getEnvironmentVariable() { return QStringLiteral("get environment variable"); }
inline QString getDirectoryInfo() { return QStringLiteral("get directory info"); }
inline QString getFileInfo() { return QStringLiteral("get file info"); }
inline QString getPathChecker() { return QStringLiteral("get path checker"); }
inline QString helperExec() { return QStringLiteral("helper exec"); }
inline QString probeApplicationProperties() { return QStringLiteral("probe application properties"); }
inline QString rebuildIndex() { return QStringLiteral("rebuild index"); }
inline QString testRemoteLaunch() { return QStringLiteral("test remote launch"); }
inline QString unixName() { return QStringLiteral("unix name"); }
inline QString init() { return QStringLiteral("init"); }
inline QString quit() { return QStringLiteral("quit"); }
inline QString pong() { return QStringLiteral("pong"); }
inline QString askpassResponse() { return QStringLiteral("askpass response"); }
inline QString forward() { return QStringLiteral("forward"); }
inline QString forceForwardReset() { return QStringLiteral("force-forward-reset"); }

// Received without asking.
inline QString handShake() { return QStringLiteral("hand shake"); }
inline QString disconnected() { return QStringLiteral("disconnected"); }
inline QString objectEmit() { return QStringLiteral("object emit"); }
inline QString askpassRequest() { return QStringLiteral("askpass request"); }
inline QString ping() { return QStringLiteral("ping"); }

// Class-addressed process messages.
inline QString localProxyProcess() { return QStringLiteral("LocalProxyProcess"); }
inline QString remoteProxyProcess() { return QStringLiteral("RemoteProxyProcess"); }

// "create object" for the class name.
ClientMessage createObjectMessage(const QString &className);
// "invoke" of a slot with a typed result (retType not empty) or without
// one; args is an argument blob (ClientMessage::encodeArguments).
ClientMessage invokeMessage(int id, const QString &slot, const QString &retType, const QByteArray &args,
                            bool async = false);
// "object emit" of a far object's signal.
ClientMessage objectEmitMessage(int id, const QString &signal, const QVariantList &arguments);
// The answer to an "askpass request": the prompt program's output, its exit
// code (0 only for a normal exit with code 0 and no error, else 1) and the
// request's id.
ClientMessage askpassResponseMessage(int id, const QString &password, int exitCode);
// A failure on the far side.
ClientMessage exceptionMessage(const QString &trace, const QStringList &msgs);

// The text to show for an "askpass request" that came from host: the host
// and the prompt, one line each, as plain text (control characters other
// than line ends removed). Shown with Qt::PlainText, never as rich text.
QString askpassPromptText(const ClientMessage &request, const QString &host);

} // namespace PortalMessages
