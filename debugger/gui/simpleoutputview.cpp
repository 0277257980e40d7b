/*
 * Shows one program output viewer above a Close button and lets the start page drive that window
 * through hooks that deal in plain QWidget pointers. showOutputOf() swaps the viewer for a copy of
 * another one.
 */
#include "debugger/gui/simpleoutputview.h"

#include "debugger/gui/kyroutputview.h"
#include "gui/maingui.h"
#include "gui/sourceviews/viewer.h"
#include "gui/welcomepage.h"

#include <QDialogButtonBox>
#include <QTextDocument>
#include <QVBoxLayout>

SimpleOutputView::SimpleOutputView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SimpleOutputView"));
    setWindowTitle(tr("Program Output"));
    mLayout = new QVBoxLayout(this);
    mViewer = new Viewer(this);
    mLayout->addWidget(mViewer);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    mLayout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::close);
    // Close has the reject role, so this is the signal its click sends.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    morph();
}

SimpleOutputView::~SimpleOutputView() = default;

void SimpleOutputView::showOutputOf(const Viewer &viewer)
{
    // The copy is made before the old viewer is deleted, so the argument may even be the viewer
    // shown now. Position 0 keeps it above the buttons.
    auto *copy = new Viewer(viewer);
    copy->setParent(this);
    mLayout->insertWidget(0, copy);
    delete mViewer;
    mViewer = copy;
}

void SimpleOutputView::clear()
{
    mViewer->clear();
}

void SimpleOutputView::installStartPageHooks()
{
    WelcomePage::PreviousOutputHooks hooks;
    hooks.create = [](QWidget *parent) -> QWidget * { return new SimpleOutputView(parent); };
    hooks.showOutputOf = [](QWidget *window, MainGUI *mainGUI) {
        auto *view = qobject_cast<SimpleOutputView *>(window);
        auto *output = mainGUI ? qobject_cast<KyrOutputView *>(mainGUI->programOutputView()) : nullptr;
        if (view && output)
            view->showOutputOf(*output->viewer());
    };
    hooks.hasOutputOf = [](MainGUI *mainGUI) {
        auto *output = mainGUI ? qobject_cast<KyrOutputView *>(mainGUI->programOutputView()) : nullptr;
        // A view whose document is empty counts as having no output.
        return output && output->viewer() && !output->viewer()->document()->isEmpty();
    };
    hooks.clear = [](QWidget *window) {
        if (auto *view = qobject_cast<SimpleOutputView *>(window))
            view->clear();
    };
    WelcomePage::setPreviousOutputHooks(hooks);
}

#include "moc_simpleoutputview.cpp"
