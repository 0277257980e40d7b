#pragma once

// The installation's directories and the program-wide debug mode.
// One instance per process, created on first use; written from the GUI
// thread only.

#include <QString>

class ProductPaths
{
public:
    static ProductPaths *instance();

    QString installationDirectory() const { return m_installationDirectory; }
    QString binDirectory() const { return m_binDirectory; }
    QString dataDirectory() const { return m_dataDirectory; }
    QString libexecDirectory() const { return m_libexecDirectory; }
    QString userConfigDirectory() const { return m_userConfigDirectory; }
    QString resourceDirectory() const { return m_resourceDirectory; }
    QString iconsDirectory() const { return m_iconsDirectory; }
    QString metricsDirectory() const { return m_metricsDirectory; }
    QString backgroundTempDirectory() const { return m_backgroundTempDirectory; }
    bool isDebugMode() const { return m_debugMode; }

    void setUserConfigDirectory(const QString &directory) { m_userConfigDirectory = directory; }
    void setDebugMode(bool on) { m_debugMode = on; }

    // The directory of the running program, also before the application
    // object exists.
    static QString executableDirectory();
    // Sets the installation directory and derives bin, data, libexec,
    // resource, icons and metrics from it. When the running program sits in
    // a directory named "libexec", bin and data are <dir>/libexec as well;
    // otherwise bin, data and libexec are the installation directory.
    void setInstallationDirectory(const QString &directory);
    // Installation directory <application directory>/.., user configuration
    // directory ".morvane".
    void setDefaults();
    // Installation, bin, data, libexec, resource and icons all become the
    // directory (metrics, user configuration and background stay).
    void setAllDirectories(const QString &directory);

private:
    ProductPaths();

    QString m_installationDirectory;
    QString m_binDirectory;
    QString m_dataDirectory;
    QString m_libexecDirectory;
    QString m_userConfigDirectory;
    QString m_resourceDirectory;
    QString m_iconsDirectory;
    QString m_metricsDirectory;
    QString m_backgroundTempDirectory;
    bool m_debugMode = false;
};

// What a start says when a program of the suite's remote side is missing
// from an installation: "libexec/corveth-treeserver is not installed in
// /opt/corveth: the Tavik Corveth remote programs are not installed." The
// program is named relative to the installation when it lies inside it. An
// installation that holds the suite's backend has its remote programs, and
// the text then names only the missing one ("... is not installed in
// /opt/corveth.").
QString remoteProgramMissingText(const QString &program, const QString &installation);

// Warns when the directory does not exist; the paths stay as they are.
void checkInstallationDirectory(const QString &directory);
