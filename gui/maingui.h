#pragma once

// The tool-neutral main controller inside the main window. This form holds
// what the start-up and the shutdown rely on: the active flag that gates the
// controller's reactions, the once-only "tool has started" signal, the slots
// that the start-up queues, and the version and build information text.
// The tools' own controllers (debugger, profiler) derive from it.

#include <QObject>
#include <QMainWindow>
#include <QPointer>
#include <QString>

class ArgParser;

class VSystem2;

class MainGUI : public QObject
{
    Q_OBJECT

public:
    MainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~MainGUI() override;

    QMainWindow *mainWindow() const { return m_window.data(); }
    ArgParser *argParser() const { return m_parser; }

    // Cleared by the shutdown; while clear the controller ignores events.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // The multi-line version and build information of the front end, with
    // the target's lines when a session model is given. `brief` asks for the
    // command-line form (the same lines here).
    static QString versionInformation(bool brief, VSystem2 *system);

    // Ties the first action of the run to toolStartupOnce(): the session
    // start, the automatic start or the run dialog, as the command line
    // asks. Those actions come with the session dialogs; the signal is
    // emitted all the same once the event loop runs.
    void setupStartupActions();
    // Connects the receiver's slot (a SLOT() signature) to the controller's
    // toolStartupOnce() signal, queued.
    static bool connectToolStartupOnce(MainGUI *mainGUI, QObject *receiver, const char *slot);

    bool hasStarted() const { return m_started; }

public slots:
    void killSession();
    void showWelcomePage();
    void connectToRemoteSystemFromCmdLine();

signals:
    // Emitted once, on the first turn of the event loop after construction.
    void toolStartupOnce();

private slots:
    void emitToolStartupOnce();

private:
    QPointer<QMainWindow> m_window;
    ArgParser *m_parser = nullptr;
    bool m_active = true;
    bool m_started = false;
};
