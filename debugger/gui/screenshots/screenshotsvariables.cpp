// The scenes of the variable views and dialogs: the type and value editors,
// the Evaluate and Locals docks over canned values, and the pointer details
// of a pointer the memory debugger knows nothing about.

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/gui/screenshots/screenshotdockgrab.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "debugger/gui/variables/edittypedialog.h"
#include "debugger/gui/variables/editvaluedialog.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "gui/featuredockwidget.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/stackresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace {

QRect variableSceneWholeWidget()
{
    return QRect(QPoint(0, 0), QSize(-1, -1));
}

QWidget *variableSceneBody(QDockWidget *dock)
{
    return dock ? dock->widget() : nullptr;
}

// A size limit on a widget for one grab; the old limit comes back at the end.
class VariableSceneMaximumSize
{
    Q_DISABLE_COPY(VariableSceneMaximumSize)

public:
    VariableSceneMaximumSize(QWidget *widget, const QSize &limit) : m_widget(widget)
    {
        if (!widget)
            return;
        m_old = widget->maximumSize();
        // The scene's own limit, not one an earlier scene left on the body.
        widget->setMaximumSize(limit);
    }
    ~VariableSceneMaximumSize()
    {
        if (m_widget)
            m_widget->setMaximumSize(m_old);
    }

private:
    QPointer<QWidget> m_widget;
    QSize m_old;
};

// The dock's process-dependent view shown as in a session, and its
// message back at the end.
class VariableSceneSessionSlots
{
    Q_DISABLE_COPY(VariableSceneSessionSlots)

public:
    explicit VariableSceneSessionSlots(QDockWidget *dock) : m_proxy(ScreenshotGuards::playingProxyOf(dock))
    {
        if (m_proxy)
            m_proxy->sessionStartupComplete();
    }
    ~VariableSceneSessionSlots()
    {
        if (m_proxy)
            m_proxy->sessionTerminating();
    }

private:
    QPointer<PlayingProxyWidget> m_proxy;
};

} // namespace

void KyrScreenshots::editType()
{
    EditTypeDialog dialog(nullptr);
    dialog.setVariableText(QStringLiteral("arr"));
    // The type texts already carry the variable's name, so the declaration
    // style goes on after them.
    dialog.setOriginalType(QStringLiteral("integer arr(kind=4)(10,*)"));
    dialog.setNewType(QStringLiteral("integer arr(kind=4)(10,10)"));
    dialog.setLanguage(3);
    dialog.setDeclarationStyle(true);
    dialog.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dialog.show();
    if (auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("newTypeLineEdit")))
        field->deselect();
    grabWidget(&dialog, QStringLiteral("kyr_edit_type_window.png"), false, variableSceneWholeWidget(), true);
}

void KyrScreenshots::editValue()
{
    KyrMainGUI *gui = kyrMainGUI();
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 5);
    EditValueDialog dialog(nullptr);
    if (auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("newValue")))
        field->setText(QStringLiteral("Hello world"));
    dialog.show();
    grabWidget(&dialog, QStringLiteral("kyr_edit_variables.png"), false, variableSceneWholeWidget(), true);
}

void KyrScreenshots::expressions()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 3);
    const EvaluateValues values(gui);
    FeatureDockWidget *dock = gui->evaluateDock();
    const WidgetEnabler dockOn(dock, true);
    const WidgetEnabler viewOn(gui->evaluateView(), true);
    const VariableSceneMaximumSize limit(variableSceneBody(dock), QSize(343, 353));
    ScreenshotDockGrab::grab(*this, dock, QSize(343, 353), QStringLiteral("kyr_evaluate_expressions.png"));
}

void KyrScreenshots::localsTab()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 3);
    const LocalsValues values(gui);
    FeatureDockWidget *dock = gui->localsDock();
    const WidgetEnabler dockOn(dock, true);
    const WidgetEnabler viewOn(gui->localsView(), true);
    QWidget *body = variableSceneBody(dock);
    const VariableSceneSessionSlots playing(dock);
    // All nineteen values with their columns side by side: at 380 pixels
    // the body holds eighteen of them, so it is no lower than they need.
    const VariableSceneMaximumSize limit(body, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    ScreenshotDockGrab::grab(
        *this, dock,
        [gui, body] {
            return QSize(343, 380).expandedTo(
                ScreenshotDockGrab::wholeContentIn(body, gui->localsView(), Screenshots::maximumWidth));
        },
        QStringLiteral("kyr_locals_tab.png"));
}

void KyrScreenshots::invalidPointerDetails()
{
    PointerDetailsDialog dialog(targetWidget());
    QExplicitlySharedDataPointer<PointerDetailsResponse> details(new PointerDetailsResponse);
    details->setDetails(QStringLiteral("ptrToLocal"), PointerInvalid, 0, nullptr, nullptr, 0, QString());
    details->setCommand(QStringLiteral("get pointer details"));
    dialog.responseReceived(nullptr, details.data());
    dialog.show();
    grabWidget(&dialog, QStringLiteral("kyr_evaluate_invalid_pointer_details.png"), false,
               variableSceneWholeWidget(), true);
}
