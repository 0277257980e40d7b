// Where the keyboard goes when a dialog opened from another dialog closes,
// in the real window under a window manager, with keys pressed as a
// keyboard presses them: back to the dialog it was opened from, whose
// field then takes typed text and which Escape then closes, never to the
// main window behind them. Each row opens a dialog from the main window
// (Run, Attach, Options, Open Core, Configure Remote Connections), puts the
// keyboard in one of its fields, opens a dialog from it with its button or
// key and closes that with Escape or Return.

#include "shellfixture.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "realinput.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <iterator>
#include <memory>

using namespace TestSupport;

// Named: the folder's tests are built as one unit.
namespace dialogkeyboardback {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString describe(QWidget *window)
{
    if (!window)
        return QStringLiteral("no window of the program");
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(window->metaObject()->className()), window->windowTitle());
}

// The shown top-level widget of class `className` other than `except`.
QWidget *shownWindow(const char *className, QWidget *except)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != except && widget->isVisible() && widget->inherits(className))
            return widget;
    }
    return nullptr;
}

// Runs `body` on the window of class `className` (other than `except`) that
// `open` shows, from whichever event loop runs once it is shown: the
// dialog's own when `open` runs one. Returns what `body` found wrong, or
// that the window did not open. A window `body` left open is closed.
QString whileShown(const std::function<void()> &open, const char *className, QWidget *except,
                   const std::function<QString(QWidget *)> &body)
{
    bool ran = false;
    QString wrong;
    QTimer look;
    look.setInterval(5);
    const QDeadlineTimer deadline(scaledTimeout(15000));
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget *shown = shownWindow(className, except);
        if (!ran && !shown && deadline.hasExpired()) {
            // Another dialog opened in its place: closed, so that the
            // loop it runs ends and the test reports it.
            look.stop();
            ran = true;
            QWidget *modal = QApplication::activeModalWidget();
            wrong = QStringLiteral("no %1 opened, but %2").arg(QLatin1String(className), describe(modal));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        if (ran || !shown)
            return;
        look.stop();
        ran = true;
        QPointer<QWidget> window = shown;
        wrong = body(shown);
        if (window && window->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(window.data()))
                dialog->reject();
            else
                window->close();
        }
    });
    look.start();
    open();
    if (!QTest::qWaitFor([&] { return ran; }, scaledTimeout(20000)))
        return QStringLiteral("no %1 opened").arg(QLatin1String(className));
    return wrong;
}

// The field that takes typed text: a line edit, or an editable combo box's.
QLineEdit *textField(QWidget *window, const char *name)
{
    QWidget *widget = window->findChild<QWidget *>(QLatin1String(name));
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(widget);
}

DetailsWidget *section(QWidget *run, const char *name)
{
    return run->findChild<DetailsWidget *>(QLatin1String(name));
}

// Clicks the button as a user does once its section shows it.
std::function<bool(QWidget *)> clickIn(const char *sectionName, std::function<QAbstractButton *(DetailsWidget *)> button)
{
    return [sectionName, button](QWidget *outer) {
        DetailsWidget *widget = section(outer, sectionName);
        if (!widget)
            return false;
        // Ticked, as its buttons wait for that, and opened.
        auto *box = widget->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
        if (box && box->isVisible() && !box->isChecked())
            box->click();
        widget->setState(DetailsWidget::Expanded);
        settle();
        QAbstractButton *target = button(widget);
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        target->click();
        return true;
    };
}

QAbstractButton *detailsButton(DetailsWidget *widget)
{
    return widget->findChild<DetailsButton *>(QString(), Qt::FindDirectChildrenOnly);
}

QAbstractButton *toolButton(DetailsWidget *widget)
{
    return qobject_cast<QAbstractButton *>(widget->toolWidget());
}

std::function<bool(QWidget *)> clickNamed(const char *name)
{
    return [name](QWidget *outer) {
        auto *button = outer->findChild<QAbstractButton *>(QLatin1String(name));
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        button->click();
        return true;
    };
}

std::function<bool(QWidget *)> pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return [key, modifiers](QWidget *) { return RealInput::press(key, modifiers); };
}

// Where a row starts: the dialog the main window opens.
enum class Outer { Run, Attach, Core, Options, RemoteConnections };

struct Row
{
    const char *name;
    Outer outer;
    const char *outerClass;
    // The outer dialog's field that has the keyboard.
    const char *field;
    // Opens the inner dialog from the outer one, as the user does.
    std::function<bool(QWidget *)> openInner;
    const char *innerClass;
    // The key that closes the inner dialog.
    Qt::Key close;
    // Asked before the outer dialog opens, and may set up what the row
    // needs for its life: gives whether the outer dialog is done with what
    // it does as it opens (the boxes that opens are its own). None when it
    // opens ready.
    std::function<std::function<bool()>(KyrMainGUI *)> ready = {};
};

// Attach scans the nodes as it opens; here no backend is installed, so the
// scan ends, then its box closes and a line says why (in either order).
std::function<bool()> scanOver(KyrMainGUI *gui)
{
    AttachDialog *attach = gui->attachDialog();
    const auto ended = std::make_shared<QSignalSpy>(attach, &AttachDialog::scanCompleted);
    return [attach, ended] {
        auto *failure = attach->findChild<QWidget *>(QStringLiteral("mScanFailureLabel"));
        return !ended->isEmpty() && failure && failure->isVisible() && !shownWindow("QMessageBox", nullptr);
    };
}

// The installation without the user guide while the row runs: Run's Help
// then says so in a box.
std::function<bool()> withoutTheGuide(KyrMainGUI *)
{
    class Installation
    {
    public:
        Installation() : m_old(ProductPaths::instance()->installationDirectory())
        {
            ProductPaths::instance()->setInstallationDirectory(m_empty.path());
        }
        ~Installation() { ProductPaths::instance()->setInstallationDirectory(m_old); }
        Installation(const Installation &) = delete;
        Installation &operator=(const Installation &) = delete;

    private:
        QTemporaryDir m_empty;
        QString m_old;
    };
    const auto installation = std::make_shared<Installation>();
    return [installation] { return true; };
}

// Each dialog the user opens from another: the other, its field, the
// button or key, the dialog it opens and the key that closes that.
const Row rows[] = {
    {"Run > Options", Outer::Run, "KyrRun", "appName", clickNamed("optionsPushButton"), "OptionsDialog",
     Qt::Key_Escape},
    {"Run > Alt+P", Outer::Run, "KyrRun", "appName", pressKey(Qt::Key_P, Qt::AltModifier), "OptionsDialog",
     Qt::Key_Return},
    {"Run > MPI > Change...", Outer::Run, "KyrRun", "appName",
     clickIn("mpiDetailsWidget",
             [](DetailsWidget *w) { return w->findChild<QAbstractButton *>(QStringLiteral("configButton")); }),
     "OptionsDialog", Qt::Key_Escape},
    {"Run > Memory Debugging > Change...", Outer::Run, "KyrRun", "appName",
     clickIn("memoryDebuggingDetailsWidget", detailsButton), "MemoryDebuggerOptions", Qt::Key_Escape},
    {"Run > Memory Debugging > Change... > Return", Outer::Run, "KyrRun", "appName",
     clickIn("memoryDebuggingDetailsWidget", detailsButton), "MemoryDebuggerOptions", Qt::Key_Return},
    {"Run > Queue > Configure...", Outer::Run, "KyrRun", "appName",
     clickIn("queueSubmissionDetailsWidget", toolButton), "OptionsDialog", Qt::Key_Escape},
    {"Run > Queue > Parameters...", Outer::Run, "KyrRun", "appName",
     clickIn("queueSubmissionDetailsWidget", detailsButton), "TemplateDialog", Qt::Key_Escape},
    {"Run > Application chooser", Outer::Run, "KyrRun", "appName", clickNamed("selectButton"), "QFileDialog",
     Qt::Key_Escape},
    {"Run > Help", Outer::Run, "KyrRun", "appName", clickNamed("helpPushButton"), "QMessageBox", Qt::Key_Return,
     withoutTheGuide},
    {"Attach > Change MPI...", Outer::Attach, "AttachDialog", "mFilterEdit", clickNamed("mChangeConfig"),
     "OptionsDialog", Qt::Key_Escape, scanOver},
    {"Options > Edit Queue Parameters...", Outer::Options, "OptionsDialog", "templateFile",
     clickNamed("templateVariablesButton"), "TemplateDialog", Qt::Key_Escape},
    {"Open Core > Core chooser", Outer::Core, "CoreDialog", "appName", clickNamed("fileSelectCores"),
     "QFileDialog", Qt::Key_Escape},
    {"Configure Remote Connections > Add...", Outer::RemoteConnections, "RemoteConnectionsDialog", "",
     clickNamed("addButton"), "RemoteLaunchOptions", Qt::Key_Escape},
};

} // namespace dialogkeyboardback

using namespace dialogkeyboardback;

class TestDialogKeyboardBack : public QObject
{
    Q_OBJECT

private slots:
    void theKeyboardGoesBackToTheDialogThatOpenedOne_data();
    void theKeyboardGoesBackToTheDialogThatOpenedOne();

private:
    static QString runRow(KyrMainGUI *gui, const Row &row);
    static void openOuter(KyrMainGUI *gui, Outer outer);
};

void TestDialogKeyboardBack::openOuter(KyrMainGUI *gui, Outer outer)
{
    const QList<QAction *> sessions = gui->debuggerFileMenu()->newSessionActions();
    switch (outer) {
    case Outer::Run:
        sessions.value(0)->trigger();
        break;
    case Outer::Attach:
        sessions.value(2)->trigger();
        break;
    case Outer::Core:
        sessions.value(3)->trigger();
        break;
    case Outer::Options:
        // File > Options, then its job submission page.
        gui->debuggerFileMenu()->optionsAction()->trigger();
        if (OptionsDialog *options = gui->optionsDialog())
            options->selectPageIndex(OptionsDialog::JobSubmissionPage);
        break;
    case Outer::RemoteConnections:
        gui->showRemoteLaunchOptions();
        break;
    }
}

QString TestDialogKeyboardBack::runRow(KyrMainGUI *gui, const Row &row)
{
    QStringList boxes;
    const std::function<bool()> ready = row.ready ? row.ready(gui) : std::function<bool()>();
    const auto inOuter = [&](QWidget *outer) -> QString {
        if (ready) {
            if (!QTest::qWaitFor(ready, scaledTimeout(20000)))
                return QStringLiteral("it did not finish opening");
            boxes.clear();
        }
        if (!RealInput::waitForActive(outer))
            return QStringLiteral("it opened without the keyboard, which is with %1 (for the program: %2)")
                .arg(describe(RealInput::activeWindowOfWindowManager()), describe(QApplication::activeWindow()));
        // A dialog without a text field (a list of connections) is only
        // asked to close.
        QLineEdit *field = *row.field ? textField(outer, row.field) : nullptr;
        if (*row.field && (!field || !field->isVisible()))
            return QStringLiteral("it shows no field %1").arg(QLatin1String(row.field));
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
            field->clear();
        }
        const auto inInner = [&](QWidget *inner) -> QString {
            if (!RealInput::waitForActive(inner))
                return QStringLiteral("%1 opened without the keyboard").arg(describe(inner));
            RealInput::press(row.close);
            if (!QTest::qWaitFor([inner] { return !inner->isVisible(); }, scaledTimeout(5000)))
                return QStringLiteral("%1 did not close").arg(describe(inner));
            return QString();
        };
        bool opened = false;
        const QString wrong = whileShown([&] { opened = row.openInner(outer); }, row.innerClass, outer, inInner);
        if (!opened)
            return QStringLiteral("it offers no way to %1").arg(QLatin1String(row.innerClass));
        if (!wrong.isEmpty())
            return wrong;
        if (!RealInput::waitForActive(outer))
            return QStringLiteral("once %1 closed the keyboard went to %2")
                .arg(QLatin1String(row.innerClass), describe(RealInput::activeWindowOfWindowManager()));
        if (field) {
            RealInput::press(Qt::Key_K);
            RealInput::press(Qt::Key_Y);
            if (field->text() != QLatin1String("ky"))
                return QStringLiteral("typed text gave the field \"%1\" (the keyboard in %2 of %3)")
                    .arg(field->text(),
                         QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"),
                         describe(QApplication::activeWindow()));
        }
        RealInput::press(Qt::Key_Escape);
        if (!QTest::qWaitFor([outer] { return !outer->isVisible(); }, scaledTimeout(5000)))
            return QStringLiteral("Escape did not close it");
        return QString();
    };
    // No row opens a message box (but as the outer dialog opens): one that
    // opens is reported and closed, from its own event loop.
    QTimer boxWatch;
    boxWatch.setInterval(5);
    QObject::connect(&boxWatch, &QTimer::timeout, [&boxes, &boxWatch, &row] {
        auto *box = qobject_cast<QMessageBox *>(shownWindow("QMessageBox", nullptr));
        if (!box || box->inherits(row.innerClass))
            return;
        // Closed as a user does: once it has the keyboard, with Escape.
        boxWatch.stop();
        boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
        QPointer<QMessageBox> shown = box;
        if (RealInput::waitForActive(box))
            RealInput::press(Qt::Key_Escape);
        if (shown && shown->isVisible())
            shown->reject();
        boxWatch.start();
    });
    boxWatch.start();
    QString wrong = whileShown([&] { openOuter(gui, row.outer); }, row.outerClass, nullptr, inOuter);
    if (!boxes.isEmpty())
        wrong += QStringLiteral(" (boxes opened: %1)").arg(boxes.join(QStringLiteral("; ")));
    if (!wrong.isEmpty())
        return QStringLiteral("%1: %2").arg(QLatin1String(row.name), wrong);
    if (!RealInput::waitForActive(gui->mainWindow()))
        return QStringLiteral("%1: the main window did not get the keyboard back").arg(QLatin1String(row.name));
    return QString();
}

void TestDialogKeyboardBack::theKeyboardGoesBackToTheDialogThatOpenedOne_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(rows)); ++row)
        QTest::newRow(rows[row].name) << row;
}

void TestDialogKeyboardBack::theKeyboardGoesBackToTheDialogThatOpenedOne()
{
    QFETCH(int, row);
    QVERIFY(RealInput::available());
    ShellFixture::Home home;
    // A queue template with a parameter: Run's queue section and the
    // options' job submission page then offer its parameters.
    const QString queueTemplate = QDir(home.path()).filePath(QStringLiteral("queue.qtf"));
    QFile file(queueTemplate);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n# WALL_TAG: {label = Wall clock limit, default=00:30:00}\nmpirun PROGRAM_TAG\n");
    file.close();
    home.config()->setQueueTemplateFile(queueTemplate);
    auto *gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    const auto stop = qScopeGuard([] { ShellFixture::stopTool(); });
    QVERIFY(gui);
    QWidget *window = gui->mainWindow();
    window->show();
    QVERIFY(RealInput::waitForActive(window));
    QCOMPARE(runRow(gui, rows[row]), QString());
}

CORVETH_TEST_SERVICES(TestDialogKeyboardBack, registerProgramServices();)
CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestDialogKeyboardBack, "1600x1000x24", "1280x800x24")

#include "tst_dialogkeyboardback.moc"
