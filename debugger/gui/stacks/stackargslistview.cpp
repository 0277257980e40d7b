#include "debugger/gui/stacks/stackargslistview.h"

#include "debugger/model/vprocess.h"
#include "gui/logdata.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

namespace {

const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(0x\\w+) in "));
    return pattern;
}

} // namespace

StackArgsListViewItem::StackArgsListViewItem(const QString &line, const QString &function, int frame)
    : QTreeWidgetItem(QStringList{reformat(line), function}), m_frame(frame)
{
}

bool StackArgsListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const auto *item = dynamic_cast<const StackArgsListViewItem *>(&other);
    return item ? m_frame < item->m_frame : QTreeWidgetItem::operator<(other);
}

QString StackArgsListViewItem::reformat(const QString &line)
{
    if (!addressPattern().match(line).hasMatch())
        return line;
    const int firstBlank = line.indexOf(QLatin1Char(' '));
    const QString frameWord = line.section(QLatin1Char(' '), 0, 0);
    QString rest = firstBlank >= 0 ? line.mid(firstBlank + 1) : QString();
    QString interpreted;
    const QLatin1String by(" interpreted by ");
    const int byAt = rest.indexOf(by);
    if (byAt >= 0) {
        interpreted = rest.left(byAt + by.size());
        rest = line.mid(line.indexOf(by) + by.size()).trimmed();
    }
    const QRegularExpressionMatch match = addressPattern().match(rest);
    const QString location = match.hasMatch() ? rest.mid(match.capturedEnd()) : QString();
    const QString address = match.hasMatch() ? match.captured(1) : QString();
    return QCoreApplication::translate("StackArgsListViewItem", "%1 %2%3 (at %4)")
        .arg(frameWord, interpreted, location, address);
}

StackArgsListView::StackArgsListView(QWidget *parent, const QString &name) : QTreeWidget(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setColumnCount(1);
    setHeaderLabels({tr("Stack Arguments")});
    setRootIsDecorated(false);
    setSortingEnabled(true);
    sortByColumn(0, Qt::DescendingOrder);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    setPalette(colours);
    connect(this, &QTreeWidget::itemClicked, this, &StackArgsListView::frameClicked);
}

void StackArgsListView::clear()
{
    if (m_inClick)
        return;
    m_items.clear();
    QTreeWidget::clear();
}

QString StackArgsListView::allRowsText() const
{
    QString text;
    for (int i = 0; i < topLevelItemCount(); ++i)
        text += topLevelItem(i)->text(0) + QLatin1Char('\n');
    return text;
}

void StackArgsListView::copy()
{
    QApplication::clipboard()->setText(allRowsText());
}

void StackArgsListView::frameClicked(QTreeWidgetItem *item, int)
{
    auto *row = dynamic_cast<StackArgsListViewItem *>(item);
    if (!row)
        return;
    m_inClick = true;
    emit stackClicked(row->frame());
    m_inClick = false;
}

void StackArgsListView::updateStackCombo()
{
    clear();
    VProcess *process = VProcess::current();
    if (StackResponse *stack = process ? process->currentStack() : nullptr)
        setStack(stack);
}

void StackArgsListView::setStack(const StackResponse *stack)
{
    if (m_inClick || !stack)
        return;
    clear();
    // A stack without frame lines leaves the list empty; the refill is
    // still logged, so the logbook shows that the stack is empty now.
    const QStringList &lines = stack->lines();
    const QVector<PositionResponse *> &frames = stack->frameVector();
    for (int i = 0; i < lines.size(); ++i) {
        const PositionResponse *frame = frames.value(i);
        auto *item = new StackArgsListViewItem(lines.at(i), frame ? frame->function() : QString(), i);
        addTopLevelItem(item);
        m_items.append(item);
    }
    const int current = stack->currentFrame();
    if (current >= 0 && current < m_items.size()) {
        const QSignalBlocker blocker(this);
        const QSignalBlocker selectionBlocker(selectionModel());
        setCurrentItem(m_items.at(current));
    }
    OfflineSupport *offline = OfflineSupport::instance();
    if (!OfflineSupport::isOffline() || offline->hasStartedSession()) {
        const LogData event(LogData::CurrentStack, allRowsText(), ProcessSet());
        OfflineSupport::log(&event);
    }
}

int StackArgsListView::currentFrame() const
{
    const auto *item = dynamic_cast<const StackArgsListViewItem *>(currentItem());
    return item ? item->frame() : -1;
}

void StackArgsListView::selectFrame(int frame)
{
    if (frame >= 0 && frame < m_items.size())
        setCurrentItem(m_items.at(frame));
}

QString StackArgsListView::currentFrameDescription() const
{
    const QTreeWidgetItem *item = currentItem();
    if (!item)
        return QString();
    static const QRegularExpression number(QStringLiteral("^\\s*[#\\[]?(\\d+)"));
    const QString function = item->text(1);
    const QRegularExpressionMatch match = number.match(item->text(0));
    if (!match.hasMatch())
        return function;
    QString description = QLatin1Char('#') + match.captured(1);
    if (!function.isEmpty())
        description += QLatin1Char(' ') + function;
    return description;
}

void StackArgsListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        copy();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void StackArgsListView::contextMenuEvent(QContextMenuEvent *)
{
    QMenu menu(this);
    QAction *copyAll = menu.addAction(tr("&Copy all"), this, &StackArgsListView::copy);
    copyAll->setShortcut(QKeySequence());
    menu.exec(QCursor::pos());
}
