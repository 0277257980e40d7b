#include "debugger/gui/logbook/logbookcomparewindow.h"

#include "config/argparser.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "gui/maingui.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/offlinesupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>

LogbookCompareWindow::LogbookCompareWindow(QWidget *parent, const char *objectName)
    : QDialog(parent, Qt::Window),
      m_leftView(std::make_unique<LogbookView>(1, nullptr, nullptr)),
      m_rightView(std::make_unique<LogbookView>(2, nullptr, nullptr))
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));

    connectSide(m_leftView.get());
    connectSide(m_rightView.get());

    m_toolBar = new QToolBar(this);
    m_toolBar->setOrientation(Qt::Vertical);
    m_toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_toolBar->setMaximumWidth(42);
    m_toolBar->setContentsMargins(0, 0, 0, 0);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(32, 32));

    m_lockAction = m_toolBar->addAction(QIcon(QStringLiteral(":/lock-32px.png")), tr("&Lock"), this,
                                        &LogbookCompareWindow::syncComparedLogbooks);
    m_lockAction->setCheckable(true);
    m_lockAction->setToolTip(tr("Scroll logbooks together"));
    m_compareAction = m_toolBar->addAction(QIcon(QStringLiteral(":/compare.png")), tr("&Compare"), this,
                                           &LogbookCompareWindow::showRHSLogbook);
    m_compareAction->setCheckable(true);
    m_compareAction->setToolTip(tr("Compare logbook with another logbook file"));
    // Narrow, but never narrower than its buttons with their 32-pixel icons.
    m_toolBar->setMaximumWidth(qMax(42, m_toolBar->sizeHint().width()));

    auto *layout = new QGridLayout(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_leftView->widget());
    splitter->addWidget(m_rightView->widget());
    splitter->addWidget(m_toolBar);
    layout->addWidget(splitter, 1, 0);

    // The window has no Help button: F1 alone opens its page, as a
    // dialog's Help button does in the other windows.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &LogbookCompareWindow::showHelp);
}

void LogbookCompareWindow::showHelp()
{
    const bool comparing = m_rightView->widget() && !m_rightView->widget()->isHidden();
    emit launchAssistant(comparing ? QStringLiteral("kyr/logbook/logbook.html#comparing-logbooks")
                                   : QStringLiteral("kyr/logbook/logbook.html#logbook-view"));
}

// The sides' widgets go first, while their views still exist; the views
// hold them only through guarded pointers.
LogbookCompareWindow::~LogbookCompareWindow()
{
    for (LogbookView *view : {m_leftView.get(), m_rightView.get()}) {
        LogbookWidget *widget = view->widget();
        if (widget)
            widget->disconnect(this);
        delete widget;
    }
}

void LogbookCompareWindow::connectSide(LogbookView *view)
{
    connect(view, &LogbookView::jumpToFileLine, this, &LogbookCompareWindow::jumpTo);
    connect(view, &LogbookView::jumpToFunction, this, &LogbookCompareWindow::jumpToFunction);
    view->setCompareWindow(this);
    LogbookWidget *widget = view->widget();
    connect(widget, &LogbookWidget::leftVerticalMoved, this, &LogbookCompareWindow::leftVerticalMoved);
    connect(widget, &LogbookWidget::rightVerticalMoved, this, &LogbookCompareWindow::rightVerticalMoved);
    connect(widget, &LogbookWidget::leftHorizontalMoved, this, &LogbookCompareWindow::leftHorizontalMoved);
    connect(widget, &LogbookWidget::rightHorizontalMoved, this, &LogbookCompareWindow::rightHorizontalMoved);
}

QScrollBar *LogbookCompareWindow::verticalBar(LogbookView *view)
{
    return view->widget()->tree()->verticalScrollBar();
}

QScrollBar *LogbookCompareWindow::horizontalBar(LogbookView *view)
{
    return view->widget()->tree()->horizontalScrollBar();
}

bool LogbookCompareWindow::loadLeft(const QString &path)
{
    return m_leftView->loadHtml(path);
}

bool LogbookCompareWindow::loadRight(const QString &path)
{
    return m_rightView->loadHtml(path);
}

void LogbookCompareWindow::showCurrentLogbook(const Logbook *logbook)
{
    if (!logbook)
        return;
    m_leftView->showCurrentLogbook(logbook);
    const ArgParser *parser = ArgParser::instance();
    if (parser && parser->isInteractive()) {
        OfflineSupport *support = OfflineSupport::instance();
        // Once only, however often the comparison is opened again.
        support->removeLog(m_leftView.get());
        support->registerLog(m_leftView.get());
    }
}

// Both titles are kept as they are, untranslated: logs and scripts find the
// window by them.
void LogbookCompareWindow::showRHSLogbook(bool value)
{
    setWindowTitle(value ? QStringLiteral("Logbook Files Comparison") : QStringLiteral("Logbook View"));
    m_toolBar->removeAction(value ? m_compareAction : m_lockAction);
    m_toolBar->addAction(value ? m_lockAction : m_compareAction);
    m_compareAction->setChecked(value);
    m_rightView->widget()->setVisible(value);
}

void LogbookCompareWindow::syncComparedLogbooks(bool value)
{
    m_locked = value;
    m_lockAction->setChecked(value);
    if (value)
        m_verticalOffset = m_rightVertical - m_leftVertical;
}

// The side the user scrolled leads. The other side's bar reports the value
// it was given (clamped to its range) back, and that report is only noted:
// passing it on would move the leading side away from where the user put
// it whenever the other side ran out of range.
void LogbookCompareWindow::follow(QScrollBar *bar, int value)
{
    if (!m_locked || m_following)
        return;
    m_following = true;
    bar->setValue(value);
    m_following = false;
}

void LogbookCompareWindow::leftVerticalMoved(int value)
{
    m_leftVertical = value;
    follow(verticalBar(m_rightView.get()), value + m_verticalOffset);
}

void LogbookCompareWindow::rightVerticalMoved(int value)
{
    m_rightVertical = value;
    follow(verticalBar(m_leftView.get()), value - m_verticalOffset);
}

void LogbookCompareWindow::leftHorizontalMoved(int value)
{
    follow(horizontalBar(m_rightView.get()), value);
}

void LogbookCompareWindow::rightHorizontalMoved(int value)
{
    follow(horizontalBar(m_leftView.get()), value);
}

void LogbookCompareWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // The main GUI deletes the window once this event has been handled.
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        QMetaObject::invokeMethod(gui, &KyrMainGUI::discardLogbookCompareWindow, Qt::QueuedConnection);
}
