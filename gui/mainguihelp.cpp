// The main GUI's help: the help viewer it starts once and then steers, the
// About box, the version and build text, the window title and the hovered
// links in the status bar.

#include "gui/maingui.h"

#include "gui/buildplatform.h"
#include "gui/helpviewerplace.h"
#include "gui/windowactivation.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/productversion.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/model/vsystem2.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "portal/portal.h"
#include "portal/systeminfo.h"
#include "remote/remotelaunchmanager.h"

#include <QDeadlineTimer>
#include <QDir>

#include <algorithm>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <utility>

namespace {

// Created on the first successful request and kept for the whole run.
QProcess *s_assistantProcess = nullptr;
// Which start of the viewer its contents are being brought to the page for.
int s_assistantStart = 0;

// A viewer that starts at a page shows the page, but its contents only
// follow a page once they are built, and it keeps a contents command that
// arrives before then without carrying it out; nothing tells when they are
// built. The contents are asked to follow the page a few times while the
// viewer starts, each time the same page, so that one request comes after
// they are built however long that takes.
const int contentsFollowDelays[] = {200, 500, 1000, 2000, 4000, 8000};

void bringContentsToThePage(QProcess *viewer)
{
    const int start = ++s_assistantStart;
    for (const int delay : contentsFollowDelays) {
        QTimer::singleShot(delay, viewer, [viewer, start] {
            if (start == s_assistantStart && viewer->state() == QProcess::Running)
                viewer->write(QByteArray("syncContents", sizeof "syncContents"));
        });
    }
}

// A window manager may keep the new window of another program from taking
// the keyboard, and stack it below the window the user works in: the
// viewer's window would open behind the dialog the guide was asked for
// from. The user asked for it, so once the window manager lists the
// viewer's window it is asked for once, on behalf of the key press or click
// that asked for the guide; looked for while the viewer starts, and no
// longer than a slow start takes.
const int frontLookMs = 100;
const int frontWithinMs = 30000;

void bringWindowToTheFront(QProcess *viewer)
{
    const qint64 pid = viewer->processId();
    if (pid <= 0 || !WindowActivation::isAvailable())
        return;
    const quint32 askedAt = WindowActivation::userTime();
    auto *look = new QTimer(viewer);
    look->setInterval(frontLookMs);
    const QDeadlineTimer within(frontWithinMs);
    QObject::connect(look, &QTimer::timeout, viewer, [viewer, look, pid, within, askedAt] {
        if (viewer->state() == QProcess::NotRunning || viewer->processId() != pid || within.hasExpired()
            || WindowActivation::activateWindowOfProcess(pid, askedAt)) {
            look->stop();
            look->deleteLater();
        }
    });
    look->start();
}

QString helpNamespace()
{
    QStringList parts = QString::fromLatin1(ProductInfo::makerDomain).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    parts << QStringLiteral("corveth");
    return parts.join(QLatin1Char('.'));
}

} // namespace

QString MainGUI::assistantProgram()
{
    // The viewer of the installation, else the system's.
    const QString installed = QDir(ProductPaths::instance()->libexecDirectory()).filePath(QStringLiteral("assistant"));
    if (QFileInfo(installed).isExecutable())
        return installed;
    const QString system = QStandardPaths::findExecutable(QStringLiteral("assistant"));
    return system.isEmpty() ? installed : system;
}

QString MainGUI::helpCollectionPath()
{
    const MorvaneTool *tool = MorvaneTool::current();
    const QString collection = tool ? tool->helpCollectionFile() : QStringLiteral("kyrhelp.qhc");
    return QDir(ProductPaths::instance()->installationDirectory()).filePath(QStringLiteral("help/") + collection);
}

QString MainGUI::helpPageAddress(const QString &file)
{
    return QStringLiteral("qthelp://%1/doc/").arg(helpNamespace()) + file;
}

// One command string, its commands apart by ";": the viewer takes one
// string from its input each time the input wakes it, so a second string
// written with the first waits for the next request (the contents tree
// would then follow the page before). A ";" of the address is escaped.
QByteArray MainGUI::assistantShowCommand(const QString &file)
{
    QByteArray address = QFile::encodeName(helpPageAddress(file));
    address.replace(';', "%3B");
    QByteArray command = "setSource " + address + ";syncContents";
    command.append('\0');
    return command;
}

QProcess *MainGUI::assistantProcess()
{
    return s_assistantProcess;
}

void MainGUI::launchAssistant(const QString &file)
{
    launchAssistant(file, nullptr);
}

void MainGUI::launchAssistantAutoParent(const QString &file)
{
    launchAssistant(file, nullptr);
}

// The tool's own guide, not the page the viewer showed last (which may be
// the other tool's), and asked for while the viewer runs too: the viewer
// comes to the front with any page it is sent.
void MainGUI::assistantUserGuide()
{
    const MorvaneTool *tool = MorvaneTool::current();
    launchAssistant(tool ? tool->userGuidePage() : QStringLiteral("index.html"), mainWindow());
}

void MainGUI::launchAssistant(const QString &file, QWidget *parent)
{
    if (!parent)
        parent = qobject_cast<QWidget *>(sender());
    if (!parent)
        parent = mainWindow();
    const QString program = assistantProgram();
    const QString collection = helpCollectionPath();
    if (!s_assistantProcess) {
        if (!QFileInfo::exists(program)) {
            helpMessageBox(tr("Could not find help executable - user help will be disabled."), parent);
            return;
        }
        if (!QFileInfo::exists(collection)) {
            helpMessageBox(tr("Could not find help collection - user help will be disabled."), parent);
            return;
        }
        s_assistantProcess = new QProcess;
    }
    if (s_assistantProcess->state() == QProcess::NotRunning) {
        QStringList arguments = {QStringLiteral("-collectionFile"), collection, QStringLiteral("-enableRemoteControl")};
        if (!file.isNull())
            arguments << QStringLiteral("-showUrl") << helpPageAddress(file);
        // The place it kept, where that fits no screen now.
        arguments << helpViewerPlaceArguments(collection, parent);
        s_assistantProcess->start(program, arguments, QIODevice::ReadWrite);
        if (!file.isNull())
            bringContentsToThePage(s_assistantProcess);
        bringWindowToTheFront(s_assistantProcess);
        return;
    }
    if (file.isNull() || s_assistantProcess->state() != QProcess::Running)
        return;
    s_assistantProcess->write(assistantShowCommand(file));
    // The viewer raises its window with each command, but a minimised one
    // only the window manager brings back.
    WindowActivation::activateWindowOfProcess(s_assistantProcess->processId());
}

void MainGUI::helpMessageBox(const QString &text, QWidget *parent)
{
    QMessageBox::information(parent ? parent : mainWindow(), tr("User Guide"),
                             text + tr("\nContact %1 for assistance.").arg(QString::fromLatin1(ProductInfo::supportTeam)),
                             QMessageBox::Ok);
}

void MainGUI::helpMenuAbout()
{
    QMessageBox::about(mainWindow(), tr("About %1").arg(QString::fromLatin1(ProductInfo::productName)),
                       versionInformation(mSystem));
}

namespace {

QString thisBuildsPlatform()
{
    // The distribution's version, not the kernel's: the kernel release says
    // nothing of the libraries the program was built against.
    return buildPlatformText(QString::fromLatin1(ProductInfo::buildDistributionName),
                             QString::fromLatin1(ProductInfo::buildOsName),
                             QString::fromLatin1(ProductInfo::buildDistributionVersion),
                             QString::fromLatin1(ProductInfo::buildArchitecture), MainGUI::tr("<unknown>"));
}

} // namespace

QString MainGUI::versionInformation(bool brief, VSystem2 *system)
{
    Q_UNUSED(brief);
    const QString suite = QString::fromLatin1(ProductInfo::productName);
    const QString product = MorvaneTool::currentProductName(suite);
    const bool verbose = envIsEnabled(envSwitchName("VERBOSE_BUILD_INFO"));

    QString text = product + QLatin1Char('\n');
    if (!suite.contains(product))
        text += tr("Part of %1.").arg(suite) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += tr("Version: %1").arg(productVersion()) + QLatin1Char('\n');
    if (verbose)
        text += tr("Branch: %1").arg(QString::fromLatin1(ProductInfo::revision)) + QLatin1Char('\n');
    // An identifier this build was not given is left out, not shown empty.
    const std::pair<QString, const char *> identifiers[] = {{tr("Build ID: %1"), ProductInfo::commitId},
                                                            {tr("Review ID: %1"), ProductInfo::reviewId},
                                                            {tr("Patchset ID: %1"), ProductInfo::patchNumber}};
    for (const auto &identifier : identifiers) {
        if (*identifier.second)
            text += identifier.first.arg(QString::fromLatin1(identifier.second)) + QLatin1Char('\n');
    }
    text += tr("Build Platform: %1").arg(thisBuildsPlatform()) + QLatin1Char('\n');
    if (verbose)
        text += tr("Build Host: %1\n").arg(QString::fromLatin1(ProductInfo::buildHost));
    text += tr("Build Date: %1\n").arg(QString::fromLatin1(ProductInfo::buildTimestamp));
    text += QLatin1Char('\n');
    if (system)
        text += tr("Target Architecture: %1").arg(SystemInfo::architectureName(system->targetArchitecture()))
                + QLatin1Char('\n');
    text += tr("Frontend OS: %1\n").arg(windowsVersionName());
    if (RemoteLaunchManager::isConnected()) {
        if (Portal *portal = Portal::instance())
            text += tr("Daemon OS: %1\n").arg(portal->unixName());
    }
    KyrConfig *config = KyrConfig::instance();
    text += tr("Nodes' OS: %1\n").arg(config ? config->nodeOs() : QString());
    const QString lastVersion = config ? config->kyrDebuggerVersion() : QString();
    text += tr("Last connected %1: %2")
                .arg(QString::fromLatin1(ProductInfo::backendProgram),
                     lastVersion.isEmpty() ? tr("unknown") : lastVersion);
    if (system)
        text += tr("\n\nLocal Session ID: %1").arg(system->localSessionId());
    return text;
}

void MainGUI::updateWindowTitle(const QString &prefix)
{
    const QString suite = QString::fromLatin1(ProductInfo::productName);
    const QString product = MorvaneTool::currentProductName(suite);
    QString title;
    if (!prefix.isEmpty())
        title = tr("%1 - ").arg(prefix);
    title += tr("%1 - %2 %3").arg(product, suite, QString::fromLatin1(ProductInfo::builtInVersion));
    if (Morphable::isSingleProcessMode())
        title += QLatin1Char(' ') + tr("[Scalar Version]");
    if (QMainWindow *window = mainWindow())
        window->setWindowTitle(title);
    if (!mSessionRunning && mIdleLabel)
        mIdleLabel->setText(tr("%1 %2").arg(suite, productVersion()));
}


void MainGUI::linkHovered(const QString &link)
{
    QMainWindow *window = mainWindow();
    if (link.isEmpty()) {
        mStatusMessageTimer.start();
        return;
    }
    mStatusMessageTimer.stop();
    if (window)
        window->statusBar()->showMessage(link);
}

QString MainGUI::extraInfoHtml()
{
    return QString();
}

QString MainGUI::pythonDebuggingPage()
{
    const QString shortName = MorvaneTool::currentShortProductName();
    return tr("<html><body style=\"font-family: sans-serif\">"
              "<h1 style=\"font-size: x-large\">Debugging Python</h1>"
              "<h3>Getting started</h3>"
              "<p>While Python debugging, %2 will either start in the Python binary or be stopped at MPI_Init.</p>"
              "<p>To debug Python code, you must do the following:</p>"
              "<ol><li>When using MPI, select the Python frame from within <i>Stacks</i> view.</li>"
              "<li>Otherwise, press <i>Play/Continue</i> and %2 will stop at the first line of your Python "
              "script.</li></ol>"
              "<p>For more information, refer to the <a href=\"%1\">user guide</a>.</p>"
              "<h3>Source Files</h3>"
              "<p>Python source files are automatically discovered by %2 once they have been imported. "
              "Progressing past the program's initial imports should ensure the majority of its source files "
              "appear in the <em>Project Files</em> view. You can then open a source file and set breakpoints "
              "for example.</p>"
              "<p>You can also manually add Python source files using the <em>Add file...</em> context menu "
              "entry of the Project Files view.</p>"
              "</body></html>")
        .arg(QStringLiteral("kyr/get_started_kyr/python_debugging.html#python-debugging"), shortName);
}

void MainGUI::updateEmptyCodeViewPage()
{
    KyrConfig *config = KyrConfig::instance();
    const MorvaneTool *tool = MorvaneTool::current();
    const bool python = config && tool && tool->isDebugger()
                        && config->launchConfig().arguments().contains(QStringLiteral("%morvane_python_debug%"));
    if (!mEditorManager || (mEditorManager->hasOpenDocuments() && !python))
        return;
    CodeViewContainerProxy *container = mEditorManager->codeViewContainer();
    if (!container)
        return;
    connect(container, &CodeViewContainerProxy::launchAssistant, this, &MainGUI::launchAssistantAutoParent,
            Qt::UniqueConnection);
    container->addMessagePage(python ? pythonDebuggingPage() : extraInfoHtml(),
                              python ? tr("Debugging Python") : QString());
}
