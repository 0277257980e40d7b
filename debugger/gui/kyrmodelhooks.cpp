/*
 * Forwards the model's calls to the program's GUI and configuration singletons and static helpers,
 * holding no session data besides a guarded pointer to its main GUI. One hooks object is kept in a
 * static pointer, while ModelHooks holds the pointer the model calls through. Being kept and being
 * installed are therefore separate states: uninstalling leaves the object in place, and
 * installFor() reuses it for the same GUI.
 */
#include "debugger/gui/kyrmodelhooks.h"

#include "common/errors/stringexceptionhandleraccess.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "config/kyrconfig.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/nomenclature/processsetdescription.h"
#include "gui/logaddtracepoint.h"
#include "gui/logbookevent.h"
#include "gui/maingui.h"
#include "gui/morphable.h"
#include "gui/offlinesupport.h"

#include <QMainWindow>

namespace {

// The session's hooks; they outlive every session and are replaced only
// when another main GUI starts one.
std::unique_ptr<KyrModelHooks> s_kyrModelHooks;

} // namespace

KyrModelHooks::KyrModelHooks(MainGUI *gui) : m_gui(gui) {}

void KyrModelHooks::logEvent(int kind, const QString &text, const ProcessSet &ranks)
{
    const LogMessage message(kind, text, ranks);
    OfflineSupport::log(&message);
}

void KyrModelHooks::logTracepointEvent(int kind, const QString &text, const ProcessSet &ranks,
                                       const QString &function, const QString &file, int line, int tracepointId)
{
    // Both event types take the same arguments; kind 17 is logged as an edited tracepoint, any
    // other kind as an added one.
    if (kind == 17) {
        const LogEditTracepoint edited(function, file, line, tracepointId, text, ranks);
        OfflineSupport::log(&edited);
    } else {
        const LogAddTracepoint added(function, file, line, tracepointId, text, ranks);
        OfflineSupport::log(&added);
    }
}

QString KyrModelHooks::processesTerm(bool plural) const
{
    return Nomenclature::processesTerm(false, plural, false, true);
}

QString KyrModelHooks::describeProcessSet(const ProcessSet &set, int maxLength) const
{
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    return ::describeProcessSet(set, false, maxLength);
}

QString KyrModelHooks::groupsTerm() const
{
    return Nomenclature::groupsTerm(false, false, true);
}

int KyrModelHooks::focusMode() const
{
    return Morphable::focusMode();
}

bool KyrModelHooks::isOffline() const
{
    const KyrConfig *config = KyrConfig::instance();
    return config ? config->isOffline() : ModelHooks::isOffline();
}

void KyrModelHooks::autoAnswerBox(QMessageBox *box, int answer, int ms) const
{
    OfflineSupport::autoAnswerDialog(box, answer, ms);
}

bool KyrModelHooks::isAutoActionEnabled(const QString &action) const
{
    return OfflineSupport::isAutoActionEnabled(action);
}

QWidget *KyrModelHooks::mainWindow() const
{
    // m_gui is a QPointer and turns null when the main GUI is destroyed, so callers must expect
    // null.
    return m_gui ? m_gui->mainWindow() : nullptr;
}

namespace {

// The session state of each backend feature the model follows.
using FeatureSwitch = void (*)(bool);
// Names are compared exactly and case-sensitively, so an entry must match the string the model
// reports. "watches", for example, ends in setWatchesSupported(false), while a name not listed
// here changes nothing.
const struct
{
    const char *name;
    FeatureSwitch setSupported;
} followedFeatures[] = {
    {"watches", &Morphable::setWatchesSupported},
    {"scheduler locking", &Morphable::setSchedulerLockingSupported},
    {"catch fork/exec", &Morphable::setForkExecCatchSupported},
    {"signal disposition", &Morphable::setSignalDispositionSupported},
};

} // namespace

void KyrModelHooks::debuggerFeatureMissing(const QString &feature)
{
    for (const auto &entry : followedFeatures) {
        if (feature == QLatin1String(entry.name)) {
            entry.setSupported(false);
            return;
        }
    }
}

void KyrModelHooks::resetDebuggerFeatures()
{
    // Marks every followed feature as supported again, so that one reported missing earlier does
    // not stay off.
    for (const auto &entry : followedFeatures)
        entry.setSupported(true);
}

void KyrModelHooks::leaveCoreMode()
{
    // The flag has to be up before the mode changes and down afterwards. It is set to false at the
    // end, not back to its earlier value.
    Morphable::suppressCoreModeMorph = true;
    Morphable::setCoreMode(false);
    Morphable::suppressCoreModeMorph = false;
}

std::shared_ptr<SessionExceptionHandler> KyrModelHooks::stringExceptionHandler(QObject *handler)
{
    return StringExceptionHandlerAccess::forHandler(handler);
}

TaskProgress *KyrModelHooks::startBackgroundTask(int kind, const QString &taskName, const QVariantMap &properties,
                                                   const QString &title, const QString &pleaseWaitText,
                                                   QObject *receiver, const char *finishedSlot)
{
    BackgroundTaskManager *manager = BackgroundTaskManager::instance();
    // Without a manager no task starts, and the null result is the caller's only sign of it.
    if (!manager)
        return nullptr;
    return manager->startTask(kind, taskName, properties, title, pleaseWaitText, receiver, finishedSlot, nullptr,
                              true);
}

void KyrModelHooks::installFor(MainGUI *gui)
{
    if (!gui)
        return;
    // For the same GUI the object is reused, which also avoids a second destroyed connection. For
    // another GUI the assignment destroys the old hooks, which may still be installed, so the
    // install() below must follow.
    if (!s_kyrModelHooks || s_kyrModelHooks->m_gui != gui) {
        s_kyrModelHooks = std::make_unique<KyrModelHooks>(gui);
        // A main GUI that goes takes its hooks along.
        QObject::connect(gui, &QObject::destroyed, [] {
            // QPointers are already cleared when destroyed is emitted, so a null m_gui shows that
            // the kept hooks belonged to a GUI now gone. Hooks since made for another, living GUI
            // have a non-null m_gui and stay installed.
            if (s_kyrModelHooks && !s_kyrModelHooks->m_gui && ModelHooks::instance() == s_kyrModelHooks.get())
                ModelHooks::install(nullptr);
        });
    }
    ModelHooks::install(s_kyrModelHooks.get());
}

void KyrModelHooks::uninstallFor(MainGUI *gui)
{
    if (installedFor(gui))
        ModelHooks::install(nullptr);
}

KyrModelHooks *KyrModelHooks::installedFor(const MainGUI *gui)
{
    // Belonging to this GUI is not enough: after uninstallFor() the object still exists, but the
    // answer is null until installFor() runs again.
    if (!s_kyrModelHooks || s_kyrModelHooks->m_gui != gui || ModelHooks::instance() != s_kyrModelHooks.get())
        return nullptr;
    return s_kyrModelHooks.get();
}
