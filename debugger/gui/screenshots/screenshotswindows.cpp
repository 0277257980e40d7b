// The scenes of whole windows that need no session: the signal-handling
// dialog, the memory debugger's pointer details, the view-as-vector dialog
// and the main window showing the start page.

#include "debugger/gui/kyrscreenshots.h"

#include "config/kyrconfig.h"
#include "debugger/gui/arrays/viewasvectordialog.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/gui/screenshots/screenshotimages.h"
#include "gui/mainwindow.h"
#include "gui/welcomepage.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>

#include <memory>

namespace {

struct PointerShotFrame {
    const char *function;
    int line;
};

// A stack of frames in main.c, innermost first.
std::unique_ptr<StackResponse> pointerShotStack(std::initializer_list<PointerShotFrame> frames)
{
    auto stack = std::make_unique<StackResponse>();
    for (const PointerShotFrame &frame : frames) {
        auto *position =
            new PositionResponse(QStringLiteral("main.c"), frame.line, QString::fromLatin1(frame.function));
        stack->addFrame(position->description(), position);
    }
    return stack;
}

} // namespace

void KyrScreenshots::signalDispositionsDialog()
{
    auto dialog = std::make_unique<SignalDispositionDialog>(nullptr);
    if (KyrConfig *config = KyrConfig::instance())
        dialog->setDispositions(config->signalDispositions());
    dialog->show();
    grabWidget(dialog.get(), QStringLiteral("kyr_signal_dispositions_dialog.png"), false,
               ScreenshotImages::wholeWidget(), true);
}

void KyrScreenshots::validPointerDetails()
{
    auto dialog = std::make_unique<PointerDetailsDialog>(targetWidget());
    auto response = std::make_unique<PointerDetailsResponse>();
    std::unique_ptr<StackResponse> allocated = pointerShotStack({{"func2", 59}, {"func1", 70}, {"main", 152}});
    std::unique_ptr<StackResponse> deallocated = pointerShotStack({{"func3", 29}, {"func1", 86}, {"main", 152}});
    response->setDetails(QStringLiteral("global_string"), PointerHeap, 10, std::move(allocated),
                         std::move(deallocated), 0, QString());
    response->setCommand(QStringLiteral("get pointer details"));
    dialog->responseReceived(nullptr, response.get());
    dialog->show();
    grabWidget(dialog.get(), QStringLiteral("kyr_evaluate_pointer_details.png"), false,
               ScreenshotImages::wholeWidget(), true);
    dialog.reset();
}

void KyrScreenshots::viewAsVector()
{
    auto dialog = std::make_unique<ViewAsVectorDialog>(nullptr);
    dialog->setElementCount(1000);
    dialog->show();
    if (QSpinBox *count = dialog->elementCountSpinBox()) {
        // The number without its selection highlight.
        if (auto *field = count->findChild<QLineEdit *>())
            field->deselect();
    }
    grabWidget(dialog.get(), QStringLiteral("kyr_view_as_vector.png"), false, ScreenshotImages::wholeWidget(), true);
}

void KyrScreenshots::welcomeDialog()
{
    KyrMainGUI *gui = kyrMainGUI();
    QWidget *window = targetWidget();
    if (!gui || !window)
        return;
    window->resize(1230, 890);
    WelcomePage *page = gui->welcomePage();
    if (page) {
        page->hidePreviousOutputButton();
        page->enableAllButtons();
    }
    gui->showWelcomePage();
    // Showing the page sets its buttons from the connection and the
    // previous-output button from the last session: the picture has them
    // all enabled and that button hidden, whatever the portal offers.
    if (page) {
        page->hidePreviousOutputButton();
        page->enableAllButtons();
    }
    // Earlier scenes show docks of their own (the process groups, the
    // stacks) while the page is up, and the page does not hide them again
    // once it is showing; a live start shows it without any.
    if (auto *shell = qobject_cast<MainWindow *>(window))
        shell->hideDocksAndToolBars();
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    settle(window);
    const QPixmap shot = annotate(grabDrawn(window), window->windowTitle());
    ScreenshotImages::savePixmap(*this, shot, QStringLiteral("kyr_welcome.png"));
}
