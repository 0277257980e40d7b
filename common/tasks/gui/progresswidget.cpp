/*
 * Presents a ProgressObject's state as a row of child widgets. setProgressObject connects the
 * object's signals to the update methods, which write into the widgets and then, by default, run
 * pending events so that the change is painted while the GUI thread is busy. setupForm must run
 * before the others, as they all work through m_form. The row is fitted by hand: resizeEvent
 * stretches the inner body, while eventFilter and rowLaidOut pass a size change outwards. The size
 * hint methods record what they returned, and rowLaidOut compares against that record.
 */
#include "common/tasks/gui/progresswidget.h"

#include "common/errors/messagemarkup.h"
#include "common/tasks/progressobject.h"
#include "common/texthelpers.h"
#include "config/morvanetool.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A label that draws its (plain) text elided to the width it has.
class StatusLabel : public QLabel
{
public:
    explicit StatusLabel(QWidget *parent) : QLabel(parent) { setMinimumWidth(10); }

    void setElideMode(Qt::TextElideMode mode)
    {
        m_elideMode = mode;
        update();
    }
    Qt::TextElideMode elideMode() const { return m_elideMode; }

    // The width is the explicit minimum and not that of the text, so a long status is elided and
    // does not force the row wider. The height is still QLabel's own.
    QSize minimumSizeHint() const override
    {
        return QSize(minimumWidth(), QLabel::minimumSizeHint().height());
    }

protected:
    // Replaces QLabel's painting entirely. The label keeps the full text and only the drawn copy
    // is cut, so a wider row shows more of it without the text being set again.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), m_elideMode, area.width());
        // An enabled label takes the Active colour even in an inactive window; only disabling it
        // greys the text.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(area, int(alignment()), shown);
    }

private:
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

} // namespace

// These pointers own nothing: the widgets belong to their Qt parents, so destroying the Form
// leaves them to be deleted with the row.
struct ProgressWidget::Form
{
    // Holds the row's layout; the row widget itself has none.
    QWidget *body = nullptr;
    QGridLayout *gridLayout = nullptr;
    QStackedWidget *finishedTickStack = nullptr;
    QWidget *finishedTickDonePage = nullptr;
    QLabel *finishedTickDoneLabel = nullptr;
    QWidget *finishedTickAbortPage = nullptr;
    QLabel *finishedTickAbortLabel = nullptr;
    QWidget *finishedTickEmptyPage = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labelPleaseWait = nullptr;
    StatusLabel *labelStatus = nullptr;
    QProgressBar *progressBar = nullptr;
};

ProgressWidget::ProgressWidget(ProgressObject *progress, QWidget *parent)
    : QWidget(parent), m_form(new Form)
{
    setupForm();
    clear();
    // With an object this shows its present state at once and, through updateProgress, also
    // processes pending events inside the constructor. With null the row stays cleared.
    setProgressObject(progress);
}

ProgressWidget::ProgressWidget(const QString &pleaseWaitText, QWidget *parent)
    : QWidget(parent), m_form(new Form)
{
    setupForm();
    clear();
    // Cutting on the left keeps the end of a long status in view.
    m_form->labelStatus->setElideMode(Qt::ElideLeft);
    setFixedPleaseWaitText(pleaseWaitText);
}

// Defined here because unique_ptr needs the complete Form to delete it, and the header only
// declares that type.
ProgressWidget::~ProgressWidget() = default;

// Builds the child widgets once, before any other method runs. The mark stands in column 0, the
// texts above the bar in column 1.
void ProgressWidget::setupForm()
{
    Form &f = *m_form;
    setObjectName(QStringLiteral("ProgressWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(412, 50);

    f.body = new QWidget(this);
    f.body->setObjectName(QStringLiteral("body"));
    f.gridLayout = new QGridLayout(f.body);
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // The left margin stays as the style gives it; the other three are replaced.
    const QMargins margins = f.gridLayout->contentsMargins();
    f.gridLayout->setContentsMargins(margins.left(), 0, 30, 0);

    f.finishedTickStack = new QStackedWidget(f.body);
    f.finishedTickStack->setObjectName(QStringLiteral("finishedTickStack"));
    f.finishedTickStack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Builds one page of the mark stack, a single pixmap label without margins, and hands the
    // label back through the last argument.
    auto makeMarkPage = [&f](const char *pageName, const char *layoutName, const char *labelName,
                             const QString &pixmap, QLabel **label) {
        // Created without a parent: addWidget below makes the stack its owner.
        QWidget *page = new QWidget;
        page->setObjectName(QLatin1String(pageName));
        auto *layout = new QVBoxLayout(page);
        layout->setObjectName(QLatin1String(layoutName));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        *label = new QLabel(page);
        (*label)->setObjectName(QLatin1String(labelName));
        (*label)->setPixmap(QPixmap(pixmap));
        layout->addWidget(*label);
        f.finishedTickStack->addWidget(page);
        return page;
    };
    f.finishedTickDonePage = makeMarkPage("finishedTickDonePage", "verticalLayout_2", "finishedTickDoneLabel",
                                          QStringLiteral(":/shutdownProgressDialog/tick.xpm"),
                                          &f.finishedTickDoneLabel);
    f.finishedTickAbortPage = makeMarkPage("finishedTickAbortPage", "verticalLayout", "finishedTickAbortLabel",
                                           QStringLiteral(":/kyr/cross.xpm"), &f.finishedTickAbortLabel);
    // Shown while there is no mark to display. A stacked widget takes its size hint from its
    // largest page, so the texts do not shift when a mark appears.
    f.finishedTickEmptyPage = new QWidget;
    f.finishedTickEmptyPage->setObjectName(QStringLiteral("finishedTickEmptyPage"));
    f.finishedTickStack->addWidget(f.finishedTickEmptyPage);
    f.gridLayout->addWidget(f.finishedTickStack, 0, 0);

    f.horizontalLayout = new QHBoxLayout;
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.labelPleaseWait = new QLabel(f.body);
    f.labelPleaseWait->setObjectName(QStringLiteral("labelPleaseWait"));
    f.horizontalLayout->addWidget(f.labelPleaseWait);
    // Takes up the spare width, which keeps the status text at the right edge.
    f.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.labelStatus = new StatusLabel(f.body);
    f.labelStatus->setObjectName(QStringLiteral("labelStatus"));
    f.labelStatus->setMinimumSize(100, 0);
    f.labelStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f.horizontalLayout->addWidget(f.labelStatus);
    f.gridLayout->addLayout(f.horizontalLayout, 0, 1);

    f.progressBar = new QProgressBar(f.body);
    f.progressBar->setObjectName(QStringLiteral("progressBar"));
    f.progressBar->setTextVisible(false);
    f.progressBar->setInvertedAppearance(false);
    f.gridLayout->addWidget(f.progressBar, 1, 1);

    // As a widget carrying this layout would be: the spacer between the
    // texts makes the row grow sideways.
    QSizePolicy policy = sizePolicy();
    if (f.gridLayout->expandingDirections() & Qt::Horizontal)
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
    if (f.gridLayout->expandingDirections() & Qt::Vertical)
        policy.setVerticalPolicy(QSizePolicy::Expanding);
    setSizePolicy(policy);
    f.body->setGeometry(rect());
    // Layout requests go to the body, which carries the layout, so this widget sees them only
    // through a filter.
    f.body->installEventFilter(this);
}

// The value handed out is stored as well as returned. Without that, rowLaidOut could not tell
// whether the surrounding layout works with an outdated hint. The next two methods do the same.
QSize ProgressWidget::sizeHint() const
{
    m_readHints.size = m_form->body->sizeHint();
    return m_readHints.size;
}

QSize ProgressWidget::minimumSizeHint() const
{
    m_readHints.minimum = m_form->body->minimumSizeHint();
    return m_readHints.minimum;
}

bool ProgressWidget::hasHeightForWidth() const
{
    m_readHints.heightForWidth = m_form->body->hasHeightForWidth();
    return m_readHints.heightForWidth;
}

// Not recorded, as the answer depends on the width asked for; rowLaidOut therefore treats such a
// row as changed.
int ProgressWidget::heightForWidth(int width) const
{
    return m_form->body->heightForWidth(width);
}

// Asks the body and not this widget's own hint methods, as those would overwrite m_readHints and
// the comparison in rowLaidOut would then find no difference.
ProgressWidget::Hints ProgressWidget::bodyHints() const
{
    const QWidget *body = m_form->body;
    return {body->sizeHint(), body->minimumSizeHint(), body->hasHeightForWidth()};
}

bool ProgressWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The inner widget's layout has just laid out the row again.
    if (watched == m_form->body && event->type() == QEvent::LayoutRequest)
        rowLaidOut();
    // The event is passed on and not consumed, so the body still handles it.
    return QWidget::eventFilter(watched, event);
}

// This widget has no layout of its own, so the body would keep its old size without this call.
void ProgressWidget::resizeEvent(QResizeEvent *event)
{
    m_form->body->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// Both comparisons are needed. If the row goes from 300 to 320 wide and back before anyone reads
// the hints, the second step equals m_readHints but differs from m_laidOutHints, and so is still
// announced.
void ProgressWidget::rowLaidOut()
{
    const Hints hints = bodyHints();
    // A height that follows the width is not compared: the layout around
    // then always asks again.
    const bool changed = hints.heightForWidth || !(hints == m_readHints) || !(hints == m_laidOutHints);
    m_laidOutHints = hints;
    if (changed)
        updateGeometry();
}

// Blanks the texts and the bar without running events. The object and its connections stay, so the
// mark and the enabled state still follow an attached object.
void ProgressWidget::clear()
{
    updatePleaseWaitText(QString(), false);
    updateStatusText(QString(), false);
    updateProgressBar(0, false);
    updateRunningStatus(false);
}

void ProgressWidget::setProgressObject(ProgressObject *progress)
{
    // Drops every connection from the former object to this row, the please-wait one included. If
    // that object has been destroyed, the weak pointer is null and its connections went with it.
    if (m_progress)
        disconnect(m_progress.data(), nullptr, this, nullptr);
    m_progress = progress;
    if (progress) {
        // The row is the context object of each connection, so the lambdas are not called once it
        // is gone. They leave processEventLoop at its default, so each report also runs pending
        // events.
        connect(progress, &ProgressObject::aborted, this, [this] { updateAborted(); });
        connect(progress, &ProgressObject::cancelled, this, [this] { updateRunningStatus(); });
        connect(progress, &ProgressObject::finished, this, [this] { updateRunningStatus(); });
        connect(progress, &ProgressObject::running, this, [this] { updateRunningStatus(); });
        connect(progress, &ProgressObject::progressChanged, this, [this](int value) { updateProgressBar(value); });
        connect(progress, &ProgressObject::statusTextChanged, this,
                [this](const QString &text) { updateStatusText(text); });
        // In fixed mode the object's please-wait text is not followed; setFixedPleaseWaitText
        // connects it when that mode ends.
        if (!m_fixedPleaseWaitText)
            followPleaseWaitText();
    }
    updateProgress();
}

void ProgressWidget::followPleaseWaitText()
{
    m_pleaseWaitConnection = connect(m_progress.data(), &ProgressObject::pleaseWaitTextChanged, this,
                                     [this](const QString &text) { updatePleaseWaitText(text); });
}

void ProgressWidget::setFixedPleaseWaitText(const QString &text)
{
    // Null and empty differ here: an empty but non-null text counts as a fixed text and gives a
    // blank line.
    if (text.isNull()) {
        m_fixedPleaseWaitText = false;
        if (m_progress) {
            // Connected once only, however often the fixed mode is ended.
            if (!m_pleaseWaitConnection)
                followPleaseWaitText();
            // Catches up with the please-wait text the object took on while the line was fixed.
            updateProgress();
        }
        return;
    }
    m_fixedPleaseWaitText = true;
    // If nothing was connected yet, Qt simply returns false here.
    disconnect(m_pleaseWaitConnection);
    m_form->labelPleaseWait->setText(htmlBold(text));
}

// Reads the whole state from the object instead of waiting for signals. Without an object the row
// stays as it is. Events run once, at the end, so no half-updated row is painted.
void ProgressWidget::updateProgress(bool processEventLoop)
{
    if (!m_progress)
        return;
    if (!m_fixedPleaseWaitText)
        m_form->labelPleaseWait->setText(htmlBold(m_progress->pleaseWaitText));
    m_form->labelStatus->setText(m_progress->statusText);
    m_form->progressBar->setValue(m_progress->progress);
    updateRunningStatus(processEventLoop);
}

void ProgressWidget::updateRunningStatus(bool processEventLoop)
{
    ProgressObject *progress = m_progress.data();
    // An object that has not started and has not ended leaves the row greyed out.
    const bool active = progress
        && (progress->isRunning || progress->isCancelled || progress->isAborted || progress->isFinished);
    m_form->labelPleaseWait->setEnabled(active);
    m_form->labelStatus->setEnabled(active);
    m_form->progressBar->setEnabled(active);

    QWidget *page = m_form->finishedTickEmptyPage;
    if (progress) {
        // Tested before isFinished, so a task that is both cancelled and finished gets the cross
        // and not the tick.
        if (progress->isAborted || progress->isCancelled)
            page = m_form->finishedTickAbortPage;
        else if (progress->isFinished)
            page = m_form->finishedTickDonePage;
    }
    m_form->finishedTickStack->setCurrentWidget(page);

    if (processEventLoop)
        processPendingEvents();
}

void ProgressWidget::updateProgressBar(int value, bool processEventLoop)
{
    // The bar keeps its default range of 0 to 100, and QProgressBar ignores a value outside it: a
    // -1 leaves the former value showing.
    m_form->progressBar->setValue(value);
    if (processEventLoop)
        processPendingEvents();
}

void ProgressWidget::updateStatusText(const QString &text, bool processEventLoop)
{
    m_form->labelStatus->setText(text);
    if (processEventLoop)
        processPendingEvents();
}

// Does not check for fixed mode. The object's texts are kept out then because their connection is
// dropped, so a direct call still replaces a fixed text.
void ProgressWidget::updatePleaseWaitText(const QString &text, bool processEventLoop)
{
    m_form->labelPleaseWait->setText(htmlBold(text));
    if (processEventLoop)
        processPendingEvents();
}

void ProgressWidget::updateAborted(bool processEventLoop)
{
    // Done first, so that the row already shows the cross when the message box opens.
    updateRunningStatus(processEventLoop);
    if (m_progress && !m_progress->abortReason.isEmpty()) {
        // The reason shows as the error box of the same failure shows it: a
        // task's message in markup (the wrapper build's bold words and line
        // breaks) keeps the markup messages use and nothing else, and a
        // plain one is shown as written.
        const QString &reason = m_progress->abortReason;
        const bool rich = Qt::mightBeRichText(reason);
        execMessageBox(QMessageBox::Warning, MainWindow::instance(),
                       MorvaneTool::currentProductName(QApplication::applicationName()),
                       rich ? keepMessageMarkup(reason) : reason, m_progress->abortDetails,
                       rich ? Qt::RichText : Qt::PlainText);
    }
    // Emitted even when there was no reason to display, so a listener can count on it for every
    // abort handled here.
    emit abortedAndErrorDisplayed();
}

namespace {

// A count and not a flag, as scopes nest: the rows may run events again only when the outermost
// has ended. All rows share it.
int eventLoopRunsDepth = 0;

} // namespace

ProgressWidget::EventLoopRuns::EventLoopRuns()
{
    ++eventLoopRunsDepth;
}

ProgressWidget::EventLoopRuns::~EventLoopRuns()
{
    --eventLoopRunsDepth;
}

void ProgressWidget::processPendingEvents()
{
    // An event run below can deliver another report to this same row, which would come back here;
    // the flag stops that recursion. It belongs to one row, while the depth holds back all of
    // them.
    if (m_processingEvents || eventLoopRunsDepth > 0)
        return;
    m_processingEvents = true;
    // Excluded input is not lost: it stays queued until an event loop accepts it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_processingEvents = false;
}

#include "moc_progresswidget.cpp"
