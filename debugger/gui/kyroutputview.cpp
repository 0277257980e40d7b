/*
 * Collects program output, sent input and front-end notes in one Viewer, each route adding its own
 * source name and colour. Program output and input pass the isOutputShown() gate, while front-end
 * lines go straight to the viewer. The class stores no modified state: it emits modifiedChanged,
 * worked out from the visibility last reported to it.
 */
#include "debugger/gui/kyroutputview.h"

#include "common/envswitches.h"
#include "debugger/gui/inputoutputfindwidget.h"
#include "debugger/model/vprocess.h"
#include "gui/iosummary.h"
#include "gui/offlinesupport.h"
#include "gui/sourceviews/viewer.h"
#include "protocol/replies/outputline.h"
#include "protocol/replies/outputresponse.h"

#include <QDockWidget>
#include <QTextCursor>
#include <QVBoxLayout>

KyrOutputView::KyrOutputView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KyrOutputView"));
    auto *layout = new QVBoxLayout(this);
    auto *inner = new QVBoxLayout();
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    mViewer = new Viewer(this);
    inner->addWidget(mViewer, 1);
    mFindWidget = new InputOutputFindWidget(this);
    mFindWidget->hide();
    mFindWidget->setSearchTarget(mViewer);
    inner->addWidget(mFindWidget);
    layout->addLayout(inner, 1);
    mTargetInputView = new TargetInputView(this, this);
    layout->addWidget(mTargetInputView);

    // With any other parent nothing is connected here, and mVisible stays false until
    // visibilityChanged() is called some other way.
    if (auto *dock = qobject_cast<QDockWidget *>(parent))
        connect(dock, &QDockWidget::visibilityChanged, this, &KyrOutputView::visibilityChanged);
    connect(mViewer, &Viewer::showFindWidget, this, &KyrOutputView::showFindWidget);
    // Read once, so a later change of the environment does not affect an existing view.
    mOutputLimit = envInt(envSwitchName("OUTPUT_LIMIT"), -1);
    morph();
}

KyrOutputView::~KyrOutputView() = default;

QColor KyrOutputView::kindColour(int kind)
{
    switch (kind) {
    case InputLine:
        return Viewer::inputColour();
    case ErrorLine:
        return Viewer::errorColour();
    case NoteLine:
        return QColor(Qt::blue);
    // OutputLine and unknown kinds get an invalid QColor, meaning no colour of their own.
    default:
        return QColor();
    }
}

bool KyrOutputView::isOutputShown()
{
    // An unattended run shows program output only in the output view's test mode.
    return !OfflineSupport::isOffline() || OfflineSupport::isOutputViewTestMode();
}

void KyrOutputView::appendOutput(OutputResponse *response)
{
    if (response && isOutputShown()) {
        mViewer->appendData(response);
        applyOutputLimit();
    }
    // Sent even when the gate above kept the text out, so arriving output is still reported.
    setModified(true);
}

void KyrOutputView::appendMessage(const QString &text, int kind)
{
    if (isOutputShown())
        mViewer->appendData(QStringLiteral("target"), ::OutputLine{VProcess::allProcesses(), QString(), text},
                            kindColour(kind));
    setModified(true);
}

void KyrOutputView::appendFrontendMessage(int kind, const QString &text)
{
    // Callers rely on empty text adding nothing, not even a blank line.
    if (text.isEmpty())
        return;
    mViewer->appendData(QStringLiteral("frontend"), ::OutputLine{ProcessSet(), QStringLiteral("output"),
                                                                 text + QLatin1Char('\n')},
                        kindColour(kind));
}

void KyrOutputView::append(const QString &text, int channel)
{
    if (channel == InputLine) {
        appendMessage(text, InputLine);
        return;
    }
    // appendFrontendMessage() adds a newline itself, so one trailing newline is removed first:
    // "done\n" becomes "done" and is shown as one line. A lone "\n" becomes empty and is dropped.
    QString line = text;
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    appendFrontendMessage(channel, line);
}

void KyrOutputView::showIOSummary(const IOSummary &summary)
{
    // Clearing comes before the gate, so old content goes even when the summary is not shown.
    clearOutput();
    if (!isOutputShown())
        return;
    for (const QString &line : summary.firstLines())
        appendFrontendMessage(OutputLine, line);
    for (const QString &line : summary.lastLines())
        appendFrontendMessage(OutputLine, line);
    // A summary with an empty notice gets no extra line, since empty text is dropped.
    appendFrontendMessage(NoteLine, summary.truncationNotice().text);
    // A run that wrote nothing says so, rather than leave the view blank.
    if (summary.firstLines().isEmpty() && summary.lastLines().isEmpty())
        appendFrontendMessage(NoteLine, tr("No output was recorded."));
    applyOutputLimit();
    setModified(true);
}

void KyrOutputView::applyOutputLimit()
{
    if (mOutputLimit < 0)
        return;
    // With a limit of 100 and 130 lines in the viewer, the excess is 30 and the oldest 30 lines
    // go. At or below the limit nothing is removed.
    const int excess = mViewer->lineCount() - mOutputLimit;
    if (excess > 0)
        mViewer->removeFirstLines(excess);
}

void KyrOutputView::setModified(bool modified)
{
    // While the view is visible this emits false even for setModified(true), as the user already
    // sees the new text.
    emit modifiedChanged(modified && !mVisible);
}

void KyrOutputView::visibilityChanged(bool visible)
{
    // Hiding the view emits nothing; output arriving afterwards is what marks it modified.
    mVisible = visible;
    if (visible)
        setModified(false);
}

void KyrOutputView::clearOutput()
{
    mViewer->clear();
    setModified(false);
}

QString KyrOutputView::outputText() const
{
    return mViewer->toPlainText();
}

bool KyrOutputView::isDockModified() const
{
    // Reads the parent's window flag, which this class never sets itself; it only emits
    // modifiedChanged.
    return parentWidget() && parentWidget()->isWindowModified();
}

void KyrOutputView::setTargetInputViewVisible(bool visible)
{
    mTargetInputView->setVisible(visible);
}

bool KyrOutputView::isTargetInputViewVisible() const
{
    // Qt reports false while any ancestor is hidden, so this can be false right after
    // setTargetInputViewVisible(true).
    return mTargetInputView->isVisible();
}

void KyrOutputView::showFindWidget()
{
    mFindWidget->show();
    mFindWidget->setFocus();
    // textCursor() returns a copy, so the moved cursor must be set back. Moving it to the start
    // also drops any selection.
    QTextCursor cursor = mViewer->textCursor();
    cursor.movePosition(QTextCursor::Start);
    mViewer->setTextCursor(cursor);
}

#include "moc_kyroutputview.cpp"
