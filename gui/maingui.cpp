#include "gui/maingui.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/productversion.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>

MainGUI::MainGUI(QMainWindow *window, ArgParser *parser, QObject *parent)
    : QObject(parent), m_window(window), m_parser(parser)
{
    setObjectName(QStringLiteral("MainGUI"));
    // Queued, so that whatever start-up connects after construction (the
    // first action, a screenshot script) sees the signal.
    QTimer::singleShot(0, this, &MainGUI::emitToolStartupOnce);
}

MainGUI::~MainGUI() = default;

void MainGUI::emitToolStartupOnce()
{
    if (m_started)
        return;
    m_started = true;
    emit toolStartupOnce();
}

void MainGUI::setupStartupActions()
{
}

bool MainGUI::connectToolStartupOnce(MainGUI *mainGUI, QObject *receiver, const char *slot)
{
    if (!mainGUI || !receiver || !slot)
        return false;
    return QObject::connect(mainGUI, SIGNAL(toolStartupOnce()), receiver, slot, Qt::QueuedConnection);
}

void MainGUI::killSession()
{
    // No session runs in this form of the controller.
}

void MainGUI::showWelcomePage()
{
}

void MainGUI::connectToRemoteSystemFromCmdLine()
{
}

QString MainGUI::versionInformation(bool brief, VSystem2 *system)
{
    Q_UNUSED(brief);
    Q_UNUSED(system);
    const QString suite = QString::fromLatin1(ProductInfo::productName);
    const MorvaneTool *tool = MorvaneTool::current();
    const QString product = tool ? tool->productName() : suite;
    const bool verbose = envIsEnabled(envSwitchName("VERBOSE_BUILD_INFO"));

    QString text = product + QLatin1Char('\n');
    if (!suite.contains(product))
        text += tr("Part of %1.").arg(suite) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += tr("Version: %1").arg(productVersion()) + QLatin1Char('\n');
    if (verbose)
        text += tr("Branch: %1").arg(QString::fromLatin1(ProductInfo::revision)) + QLatin1Char('\n');
    text += tr("Build ID: %1").arg(QString::fromLatin1(ProductInfo::commitId)) + QLatin1Char('\n');
    text += tr("Review ID: %1").arg(QString::fromLatin1(ProductInfo::reviewId)) + QLatin1Char('\n');
    text += tr("Patchset ID: %1").arg(QString::fromLatin1(ProductInfo::patchNumber)) + QLatin1Char('\n');

    // No distribution name is recorded by the build: the platform is the
    // operating system, its version and the architecture.
    const QString osName = QString::fromLatin1(ProductInfo::buildOsName);
    QString platform;
    if (osName.isEmpty()) {
        platform = tr("<unknown>");
    } else {
        platform = osName + QLatin1Char(' ');
        const QString osVersion = QString::fromLatin1(ProductInfo::buildOsVersion);
        if (!osVersion.isEmpty())
            platform += osVersion + QLatin1Char(' ');
        platform += QString::fromLatin1(ProductInfo::buildArchitecture);
    }
    text += tr("Build Platform: %1").arg(platform) + QLatin1Char('\n');
    if (verbose)
        text += tr("Build Host: %1\n").arg(QString::fromLatin1(ProductInfo::buildHost));
    text += tr("Build Date: %1\n").arg(QString::fromLatin1(ProductInfo::buildTimestamp));
    text += QLatin1Char('\n');
    text += tr("Frontend OS: %1\n").arg(windowsVersionName());
    KyrConfig *config = KyrConfig::instance();
    text += tr("Nodes' OS: %1\n").arg(config ? config->nodeOs() : QString());
    const QString lastVersion = config ? config->kyrDebuggerVersion() : QString();
    text += tr("Last connected %1: %2")
                .arg(QString::fromLatin1(ProductInfo::backendProgram),
                     lastVersion.isEmpty() ? tr("unknown") : lastVersion);
    return text;
}

#include "moc_maingui.cpp"
