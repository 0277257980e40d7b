#pragma once

// The dialog in which the user edits one remote connection: its name, host
// (or gateway chain), remote installation directory, remote script, private
// key, the local-source-files and proxy flags and the keep-alive interval.
// The connection can be tested on the spot. The entry in the form is read
// back with settings() after the dialog was accepted.

#include "config/fixedheightdialog.h"
#include "remote/values/remotelaunchsettings.h"

#include <QString>

namespace Ui {
class RemoteLaunchOptions;
}

class RemoteLaunchOptions : public FixedHeightDialog
{
    Q_OBJECT

public:
    // An entry with a null host is a new one and keeps the form's defaults.
    RemoteLaunchOptions(QWidget *parent, const RemoteLaunchSettings &settings);
    ~RemoteLaunchOptions() override;

    // The entry in the form, under the id of the entry the dialog was opened
    // for; the installation directory normalised, the configuration file
    // name empty.
    RemoteLaunchSettings settings() const;

    // The form, for tests and for callers that need to reach its widgets.
    Ui::RemoteLaunchOptions *form() const { return ui; }
    QString hostTemplate() const { return m_hostTemplate; }

    // The help shown by the multi-hop link.
    static QString multiHopHelpText();

signals:
    void launchAssistant(const QString &page);

public slots:
    void testRemoteLaunch();
    void updateEnabledStates();
    void selectPrivateKeyFileDialog();
    void updateConnectionNamePlaceholder();
    void showMultiHopHelp(const QString &link);
    void helpRequested();

private:
    Ui::RemoteLaunchOptions *ui;
    int m_id;
    QString m_hostTemplate;
};
