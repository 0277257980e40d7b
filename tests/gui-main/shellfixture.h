#pragma once

// What the main-GUI tests share: a home and configuration directory of
// their own, the shell's services installed, the two tools registered, and
// a catcher for the message boxes a slot opens.

#include "app/debuggertool.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/shellservices.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "portal/portal.h"
#include "profiler/gui/profilertool.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <initializer_list>
#include <memory>
#include <utility>

namespace ShellFixture {

inline void prepare(const QString &home)
{
    ProductPaths::instance()->setUserConfigDirectory(home + QStringLiteral("/.morvane"));
    MainGUI::setDebuggerTool(DebuggerTool::instance());
    MainGUI::setProfilerTool(ProfilerTool::instance());
    ShellServices::install();
}

// A temporary home prepared as above, the tools' configuration read from
// it and the local portal, for the tests that start a tool's window. The
// configuration ends with closeConfiguration() or with the home; the home's
// folder goes with it.
class Home
{
public:
    Home()
    {
        prepare(m_home.path());
        m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                               m_home.path() + QStringLiteral("/user.conf"));
        Portal::resetToLocalPortal(true);
    }
    Home(const Home &) = delete;
    Home &operator=(const Home &) = delete;
    ~Home() { closeConfiguration(); }

    QString path() const { return m_home.path(); }
    KyrConfig *config() const { return m_config.get(); }
    void closeConfiguration() { m_config.reset(); }
    // As a restart of the program finds it: the configuration saved, and
    // read again from the home's files. False when they did not read.
    bool reopenConfiguration()
    {
        m_config->saveAll();
        m_config.reset();
        m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                               m_home.path() + QStringLiteral("/user.conf"));
        return m_config->read();
    }

private:
    TestSupport::TemporaryHome m_home;
    std::unique_ptr<KyrConfig> m_config;
};

// Sets environment variables while it lives, each put back afterwards as it
// was (set to its old value, or unset).
class EnvironmentWhile
{
public:
    EnvironmentWhile() = default;
    EnvironmentWhile(std::initializer_list<std::pair<const char *, QString>> values)
    {
        for (const auto &value : values)
            set(value.first, value.second);
    }
    ~EnvironmentWhile()
    {
        for (auto old = m_old.crbegin(); old != m_old.crend(); ++old) {
            if (old->set)
                qputenv(old->name.constData(), old->value);
            else
                qunsetenv(old->name.constData());
        }
    }
    EnvironmentWhile(const EnvironmentWhile &) = delete;
    EnvironmentWhile &operator=(const EnvironmentWhile &) = delete;

    void set(const char *name, const QString &value)
    {
        m_old.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, QFile::encodeName(value));
    }

private:
    struct Old
    {
        QByteArray name;
        bool set;
        QByteArray value;
    };
    QVector<Old> m_old;
};

// Copies the staged installation's help collection into `install`'s help
// folder, where a test points the installation: the viewer then keeps its
// copy and settings apart from the staged ones.
inline bool copyHelpCollection(const QString &install)
{
    if (!QDir(install).mkpath(QStringLiteral("help")))
        return false;
    for (const char *file : {"help/kyrhelp.qhc", "help/kyrhelp.qch"}) {
        if (!QFile::copy(QDir(TestSupport::stageDirectory()).filePath(QLatin1String(file)),
                         QDir(install).filePath(QLatin1String(file))))
            return false;
    }
    return true;
}

// The viewer of the guide, if it runs, ended and waited for.
inline void endHelpViewer()
{
    if (QProcess *viewer = MainGUI::assistantProcess())
        TestSupport::endProcess(*viewer);
}

// A help installation of the test's own while it lives: the collection
// copied into a folder that the program takes for its installation, and the
// user's data, settings and cache folders (where the viewer keeps its copy
// of the collection and its settings) under `home`. At its end the viewer
// is ended, the tool's window emptied and the installation given back.
class HelpInstallation
{
public:
    explicit HelpInstallation(const QString &home)
        : m_valid(m_install.isValid() && copyHelpCollection(m_install.path()))
        , m_folders({{"XDG_DATA_HOME", home + QStringLiteral("/data")},
                     {"XDG_CONFIG_HOME", home + QStringLiteral("/config")},
                     {"XDG_CACHE_HOME", home + QStringLiteral("/cache")}})
        , m_oldInstall(ProductPaths::instance()->installationDirectory())
    {
        ProductPaths::instance()->setInstallationDirectory(m_install.path());
    }
    ~HelpInstallation();
    HelpInstallation(const HelpInstallation &) = delete;
    HelpInstallation &operator=(const HelpInstallation &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_install.path(); }

private:
    QTemporaryDir m_install;
    bool m_valid;
    EnvironmentWhile m_folders;
    QString m_oldInstall;
};

// Makes `tool` current and builds its main GUI in the application window,
// with a parser for an empty command line.
inline MainGUI *startTool(MorvaneToolWithLogic *tool)
{
    MorvaneTool::setCurrent(tool);
    ArgParser::setInstance(tool->createArgParser({QStringLiteral("corveth")}, 0));
    return MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance());
}

// Deletes the current tool's main GUI and empties the window.
inline void stopTool()
{
    if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current())
        tool->deleteMainGUI();
    if (MainWindow *window = MainWindow::existingInstance())
        window->clearContents();
    MorvaneTool::setCurrent(nullptr);
}

inline HelpInstallation::~HelpInstallation()
{
    endHelpViewer();
    stopTool();
    if (!m_oldInstall.isEmpty())
        ProductPaths::instance()->setInstallationDirectory(m_oldInstall);
}

// The action of the tool's window with that text (a menu entry), or null.
inline QAction *windowAction(MainGUI *gui, const QString &text)
{
    for (QAction *action : gui->mainWindow()->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Answers the message boxes that open while it lives, recording their
// titles and texts.
class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            titles << box->windowTitle();
            texts << box->text();
            box->done(QMessageBox::Ok);
        });
        m_timer.start();
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace ShellFixture
