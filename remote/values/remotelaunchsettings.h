#pragma once

// One remote connection: the host (or chain of gateway hosts) reached over
// SSH, the installation directory there, the script sourced before the
// remote daemon starts, the local private key, two flags and the keep-alive
// interval. The configuration keeps an ordered list of these and the current
// entry; the connections dialog edits the list through
// RemoteLaunchSettingsModel.
//
// This header depends on Qt Core only, so the value can be used by any layer.

#include <QList>
#include <QMetaType>
#include <QString>

class RemoteLaunchSettings
{
public:
    // Every text empty (null), both flags off, keep-alive off with an
    // interval of 30 seconds, and the next id of the process-wide counter.
    RemoteLaunchSettings();

    // Copies keep the id: they denote the same connection.
    RemoteLaunchSettings(const RemoteLaunchSettings &other) = default;
    RemoteLaunchSettings(RemoteLaunchSettings &&other) = default;
    RemoteLaunchSettings &operator=(const RemoteLaunchSettings &other) = default;
    RemoteLaunchSettings &operator=(RemoteLaunchSettings &&other) = default;
    ~RemoteLaunchSettings() = default;

    // Advances the process-wide counter and returns its new value. Used by
    // the default constructor and to renumber a duplicated entry. The counter
    // belongs to the GUI thread.
    static int nextId();

    // The one-line name of the entry: connectionName when it is not empty,
    // else hostName.
    QString displayName() const;

    // Keep-alive packets are sent when keepAliveInterval is positive; the
    // interval an editor shows is its absolute value either way.
    bool isKeepAliveEnabled() const { return keepAliveInterval > 0; }

    // The text a new entry's host field starts with: "%1@<hostname>" with %1
    // the local user name (LOGNAME, else USER, else USERNAME, else "<user>").
    // A host counts as entered only when it is not empty and differs from it.
    static QString hostTemplate();
    static bool isHostEntered(const QString &host, const QString &hostTemplate);

    // The installation directory as an editor stores it: surrounding white
    // space removed; a path to the installation's bin, lib or libexec
    // directory, or to a file directly inside one, becomes the installation
    // root. Other paths are only trimmed.
    static QString normalizedInstallDirectory(const QString &directory);

    int id;
    QString connectionName;
    // One host, or several separated by spaces in the order they are reached
    // (gateway first, target last), each optionally "user@host".
    QString hostName;
    QString installDirectory;
    QString privateKeyPath;
    QString remoteScript;
    // System configuration file on the remote host for this connection.
    QString configFilename;
    bool alwaysLookForSourceFilesLocally = false;
    bool proxyThroughLoginNode = false;
    // Seconds; > 0 means on with that interval, <= 0 means off.
    int keepAliveInterval = -30;
};

Q_DECLARE_METATYPE(RemoteLaunchSettings)

// Registers "RemoteLaunchSettings" and "QList<RemoteLaunchSettings>" for
// variants and queued signals. Safe to call more than once.
void registerRemoteLaunchSettingsMetaTypes();
