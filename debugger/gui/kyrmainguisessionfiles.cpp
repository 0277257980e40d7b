// Session files of the debugger window: Load Session and Save Session with
// their dialogs and messages, the session file named on the command line,
// and the breakpoint model's element as XML text.

#include "debugger/gui/kyrmaingui.h"

#include "common/productinfo.h"
#include "config/argparser.h"
#include "config/kyrsettingsfile.h"
#include "config/saveable.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "gui/messageboxes.h"
#include "libs/util-gui/filedialog.h"
#include "portal/portal.h"

#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

// Runs a function once, on the turn of the event loop after the window has
// been shown (owned by the window; gone once it has run).
class AfterWindowShown : public QObject
{
public:
    AfterWindowShown(QWidget *window, std::function<void()> function)
        : QObject(window), m_function(std::move(function))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_done) {
            m_done = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_function();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_function;
    bool m_done = false;
};

const QString kSessionExtension = QStringLiteral("session");

QString sessionFilter()
{
    return KyrMainGUI::tr("Session File (*.%1)").arg(kSessionExtension);
}

QString loadFilter()
{
    return KyrMainGUI::tr("Session File (*.%1);;Old Kyr Session File (*.kyr)").arg(kSessionExtension);
}

void messageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                Qt::TextFormat format = Qt::PlainText)
{
    execMessageBox(icon, parent, title, text, QString(), format);
}

// The process-group bar's mark of relabelled ranks, taken: cleared when
// set.
bool takeRanksChangedMark(KyrGroupDockWindow *dock)
{
    KyrProcessGroupWidget *bar = dock ? dock->processGroupWidget() : nullptr;
    if (!bar || !bar->isRanksChanged())
        return false;
    bar->setRanksChanged(false, QString());
    return true;
}

} // namespace

void KyrMainGUI::loadStartupSession()
{
    const QString path = m_parser ? m_parser->sessionFile() : QString();
    // Not modal: the start goes on around the box. It is shown once the
    // start-up has shown the main window (the next turn of the event loop):
    // a box shown before its window comes up ends behind it.
    QString problem;
    if (!path.isEmpty() && !MainGUI::loadSessionFile(path, &problem)) {
        QWidget *window = mainWindow();
        const auto show = [window, path, problem] {
            showCriticalBox(window, tr("Could not load session file"), sessionLoadFailureText(path, problem));
        };
        if (!window || window->isVisible())
            show();
        else
            new AfterWindowShown(window, show);
    }
}

QString KyrMainGUI::sessionLoadFailureText(const QString &path, const QString &problem)
{
    const QString text = tr("<p>%1 could not load the session file <tt>\"%2\"</tt>.</p><p>Please ensure that the "
                            "file is readable and is a valid session file.</p>")
                             .arg(QString::fromUtf8(ProductInfo::productName), path.toHtmlEscaped());
    return problem.isEmpty() ? text : text + QStringLiteral("<p>%1</p>").arg(problem.toHtmlEscaped());
}

void KyrMainGUI::loadSession()
{
    const QString path =
        FileDialog::getRemoteOpenFileName(mainWindow(), tr("Load Session"), QString(), loadFilter());
    if (!path.isNull())
        openSessionFile(path);
}

void KyrMainGUI::openSessionFile(const QString &path)
{
    QString problem;
    if (loadSessionFile(path, &problem))
        return;
    messageBox(QMessageBox::Critical, mainWindow(), tr("Could not load session file"),
               sessionLoadFailureText(path, problem), Qt::RichText);
}

bool KyrMainGUI::loadSessionFile(const QString &path, QString *problem)
{
    // Checked before anything changes: a file of another kind leaves the
    // breakpoints and the pending session as they were.
    QString text;
    if (!readSessionDocument(Portal::activePortal(), path, text, problem))
        return false;

    if (!isSessionActive()) {
        mPendingSessionText = text;
        KyrSettingsFile::load(text, 0, QStringLiteral("configuration"));
        if (!isModalDialogActive())
            MainGUI::showRunDialog();
        return true;
    }

    if (mBreakpointView)
        mBreakpointView->deleteAll();
    KyrSettingsFile::load(text, 0);
    if (!KyrSettingsFile::load(text, 1))
        return false;
    if (mGroupDockWindow)
        mGroupDockWindow->addedAll();
    if (!isSessionActive())
        return true;
    if (takeRanksChangedMark(mGroupDockWindow)) {
        mPendingSessionText = text;
        showRelabelRanksDialog();
    } else {
        messageBox(QMessageBox::Warning, mainWindow(), tr("Load Session"),
                   tr("Some changes won't take effect until the session is restarted."));
    }
    return true;
}

void KyrMainGUI::saveSession()
{
    const QString path =
        FileDialog::getRemoteSaveFileName(mainWindow(), tr("Save Session"), QString(), sessionFilter());
    if (path.isNull())
        return;
    int code = 0;
    QString reason;
    if (!saveSessionFile(path, &code, &reason))
        messageBox(QMessageBox::Critical, mainWindow(), tr("Save Session"), sessionSaveFailureText(path, code, reason));
}

QString KyrMainGUI::sessionSaveFailureText(const QString &path, int code, const QString &reason)
{
    // A file that could not be created differs from one that could not be
    // written whole (a full disk); the old file is kept either way.
    const QString text = code == FileSystemError::OpenFailed ? tr("The file could not be opened:\n%1").arg(path)
                                                             : tr("The file could not be saved:\n%1").arg(path);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

bool KyrMainGUI::saveSessionFile(const QString &path, int *code, QString *reason)
{
    Portal *portal = Portal::activePortal();
    QString error;
    const int result = portal ? portal->writeTextFile(path, KyrSettingsFile::save(false), &error)
                              : int(FileSystemError::NoResult);
    if (code)
        *code = result;
    if (reason)
        *reason = result == FileSystemError::NoResult && error.isEmpty() ? tr("The file system could not be reached.")
                                                                         : error;
    return result == 0;
}

void KyrMainGUI::loadBreakpoints(const QString &text)
{
    if (Saveable *breakpoints = Saveable::findBySaveName(QStringLiteral("breakpoints")))
        breakpoints->loadFromString(text);
}

QString KyrMainGUI::saveBreakpoints()
{
    Saveable *breakpoints = Saveable::findBySaveName(QStringLiteral("breakpoints"));
    return breakpoints ? breakpoints->saveToString() : QString();
}
