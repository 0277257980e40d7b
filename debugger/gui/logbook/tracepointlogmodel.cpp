/*
 * Merges parsed tracepoint messages into one accumulated reply and serves its hits to Qt views as
 * table rows. addTracepoints() drives this: it parses, logs, merges, drops outdated display
 * values, announces changed rows and then publishes new ones by raising m_rowCount. The display
 * and size caches are keyed by row and column, which works because a row keeps its number until
 * clear(). valueList() and valuesText() turn a hit's values into cells, tooltips and the line that
 * exportText() filters on, and exportToFile() saves that page.
 */
#include "debugger/gui/logbook/tracepointlogmodel.h"

#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/logbook/exporthtmllog.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/variables/variablesparkline.h"
#include "gui/logtracepoints.h"
#include "gui/maingui.h"
#include "gui/messageboxes.h"
#include "gui/offlinesupport.h"
#include "libs/util/savefile.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/tracepointsresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QMainWindow>
#include <QPixmap>
#include <QRegExp>
#include <QSortFilterProxyModel>

TracepointLogModel::TracepointLogModel(QObject *parent)
    : QAbstractTableModel(parent), m_hits(std::make_unique<TracepointsResponse>())
{
    registerProcessSetMetaTypes();
    // HTML logs show values as the table does, with sparklines.
    HtmlLog::setTracepointValueList(&TracepointLogModel::valueList);
}

TracepointLogModel::~TracepointLogModel() = default;

int TracepointLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TracepointLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

const TracepointResponse &TracepointLogModel::hit(int row) const
{
    return m_hits->hits().at(row);
}

ProcessSet TracepointLogModel::rowProcesses(int row) const
{
    // Checked against the published row count, not the number of stored hits, which can be larger
    // for a moment while a message is being merged.
    if (row < 0 || row >= m_rowCount)
        return ProcessSet();
    return hit(row).processes();
}

QString TracepointLogModel::tracepointLabel(int id)
{
    if (BreakpointModel::hasInstance()) {
        const QString label = BreakpointModel::instance()->describeBreakpoint(id);
        if (!label.isEmpty())
            return label;
    }
    return QString::number(id);
}

QString TracepointLogModel::processesText(const ProcessSet &processes)
{
    const int count = processes.count();
    // Only a count of exactly 1 takes the singular; 0 processes read as a plural.
    const QString word = Nomenclature::ranksTerm(false, count != 1, false, true).toLower();
    // The word and the set go in through one two-argument arg() call, so a percent sign in the
    // first text cannot be taken for a place marker of the second.
    return QStringLiteral("%1, %2 %3").arg(count).arg(word, processes.toString());
}

QVariantList TracepointLogModel::valueList(const TracepointValues &values, int flags)
{
    QVariantList list;
    list.reserve(values.size());
    for (const TracepointValues::Entry &value : values) {
        const ValueSummary &summary = value.summary;
        QString text = (flags & CompactText) ? summary.shortText() : summary.text();
        QVariantList entry{QStringLiteral("%1:").arg(value.name)};
        // An entry has two or three items: for a value with text and range data it is name,
        // pixmap, text; without range data just name and text. A value with no text gets the
        // marker and no sparkline.
        if (flags & SparklinesAndMarker) {
            if (!text.isEmpty() && summary.hasRangeData())
                entry << QVariant::fromValue(QPixmap(VariableSparkline(summary)));
            if (text.isEmpty())
                text = QStringLiteral("<non-scalar>");
        }
        entry << text;
        // The wrapping in QVariant keeps the entry nested. Streaming the bare list would append
        // its items one by one and lose the grouping by variable that valuesText() relies on for
        // its lines.
        list << QVariant(entry);
    }
    return list;
}

QString TracepointLogModel::valuesText(const QVariant &value, bool multiLine)
{
    // This is where the recursion ends: whatever is not a list is a single text.
    if (value.userType() != QMetaType::QVariantList)
        return value.toString().trimmed();
    const QChar separator = multiLine ? QLatin1Char('\n') : QLatin1Char(' ');
    QString text;
    for (const QVariant &item : value.toList()) {
        if (item.userType() == QMetaType::QPixmap)
            continue;
        // Inner lists are always joined by blanks, so only the outermost level breaks lines. The
        // entries ("x:", pixmap, "3") and ("y:", "7") give "x: 3" and "y: 7" on two lines when
        // multi-line, else "x: 3 y: 7".
        const QString part = valuesText(item, false);
        if (!part.isEmpty())
            text += part + separator;
    }
    return text.trimmed();
}

QVariant TracepointLogModel::displayValue(const TracepointResponse &hit, int column) const
{
    switch (column) {
    case TracepointColumn:
        return tracepointLabel(hit.id());
    case ProcessesColumn:
        return processesText(hit.processes());
    case ValuesColumn: {
        // A hit of a single process gets flags 1, the compact text alone. From two processes on
        // the flags are 3, which adds the sparkline and the marker for empty texts.
        const int flags = hit.processes().count() < 2 ? int(CompactText) : int(CompactText | SparklinesAndMarker);
        return valueList(hit.variables(), flags);
    }
    default:
        return QVariant();
    }
}

QVariant TracepointLogModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_rowCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // Views ask for display data on every repaint, and building a values cell can mean drawing
        // pixmaps, so a cell is built on first request only. addTracepoints() must drop the entry
        // whenever the row's hit changes.
        const QPair<int, int> key(row, index.column());
        auto cached = m_displayCache.constFind(key);
        if (cached != m_displayCache.constEnd())
            return cached.value();
        const QVariant value = displayValue(hit(row), index.column());
        m_displayCache.insert(key, value);
        return value;
    }
    case Qt::ToolTipRole:
        // Flags 0 give the full texts rather than the compact ones, one variable a line. The
        // tooltip is the same for every column and is built anew each time.
        return valuesText(valueList(hit(row).variables(), 0), true);
    case Qt::SizeHintRole: {
        // Without a stored size the answer is an invalid variant, which tells the asking side that
        // the model has no size of its own for the cell.
        auto size = m_sizeHints.constFind(qMakePair(row, index.column()));
        return size == m_sizeHints.constEnd() ? QVariant() : QVariant(size.value());
    }
    case Qt::UserRole:
        // The process set itself, not its text: the view's createGroup() reads it from this column
        // to collect the ranks.
        if (index.column() == ProcessesColumn)
            return QVariant::fromValue(hit(row).processes());
        return QVariant();
    default:
        return QVariant();
    }
}

bool TracepointLogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::SizeHintRole || !index.isValid() || index.row() >= m_rowCount)
        return false;
    const QPair<int, int> key(index.row(), index.column());
    if (value.isValid())
        m_sizeHints.insert(key, value.toSize());
    else
        m_sizeHints.remove(key);
    return true;
}

QVariant TracepointLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TracepointColumn:
        return tr("Tracepoint");
    case ProcessesColumn:
        return tr("Processes");
    case ValuesColumn:
        return tr("Values logged");
    default:
        return QVariant();
    }
}

void TracepointLogModel::addTracepoints(const QString &message)
{
    QExplicitlySharedDataPointer<Response> parsed(ResponseFactory::createResponse(message));
    // A message that parses to another kind of reply, or to none, gives null here and leaves the
    // table untouched.
    auto *incoming = dynamic_cast<TracepointsResponse *>(parsed.data());
    if (!incoming)
        return;
    // Taken before the merge, this count separates rows the views already know from rows they have
    // yet to hear of.
    const int before = m_rowCount;
    // Offline logs and the logbook record the hits too; with no log to
    // hear it, the event (a second parse of the message) is not built.
    if (!OfflineSupport::instance()->logs().isEmpty()) {
        const LogTracepoints event(message);
        OfflineSupport::log(&event);
    }
    QSet<int> changed;
    m_hits->mergeHits(nullptr, incoming, changed, true);
    // Gives up this function's hold on the parsed reply; incoming must not be used after this.
    parsed.reset();
    for (int row : qAsConst(changed)) {
        m_displayCache.remove(qMakePair(row, int(ProcessesColumn)));
        m_displayCache.remove(qMakePair(row, int(ValuesColumn)));
    }
    // Rows this message appended are announced below, whole.
    for (int row : qAsConst(changed)) {
        // With 5 rows before, changed rows 3 and 5 and 7 hits afterwards, dataChanged goes out for
        // row 3 only, and rows 5 to 6 are then inserted. Announcing row 5 here would name a row
        // that no view knows yet.
        if (row < before)
            emit dataChanged(index(row, ProcessesColumn), index(row, ValuesColumn), {});
    }
    const int after = m_hits->hitCount();
    if (after > before) {
        // m_rowCount may change only between the begin and end calls: views must still see the old
        // count when the insertion is announced and the new one when it ends.
        beginInsertRows(QModelIndex(), before, after - 1);
        m_rowCount = after;
        endInsertRows();
    }
}

void TracepointLogModel::clear()
{
    beginResetModel();
    // The caches have to go along with the hits: row numbers start again at 0, and a new hit there
    // would otherwise show the old row's texts and sizes.
    m_hits = std::make_unique<TracepointsResponse>();
    m_displayCache.clear();
    m_sizeHints.clear();
    m_rowCount = 0;
    endResetModel();
}

void TracepointLogModel::showVariableDetails(const QModelIndex &, int) {}

QString TracepointLogModel::plainLine(const TracepointResponse &hit) const
{
    // Flags 0 keep the "<non-scalar>" marker out of this line, so a filter for that word finds no
    // hit through its values.
    return tracepointLabel(hit.id()) + QLatin1Char(' ') + processesText(hit.processes()) + QLatin1Char(' ')
        + valuesText(valueList(hit.variables(), 0), false);
}

QString TracepointLogModel::exportText(QDateTime sessionStart) const
{
    ExportHtmlLog log(sessionStart);
    log.addTracepointsSection();
    // With no filter set the expression is empty, just as with a filter that has no pattern, and
    // both export every hit.
    const QRegExp expression = m_textFilter ? m_textFilter->filterRegExp() : QRegExp();
    const bool everything = expression.isEmpty();
    for (const TracepointResponse &each : m_hits->hits()) {
        if (everything || expression.indexIn(plainLine(each)) >= 0)
            log.renderTracepointHit(each);
    }
    return log.contentsText();
}

QWidget *TracepointLogModel::dialogParent() const
{
    // Qualified because the item model's own parent(), which takes an index, hides the one that
    // returns the owner.
    auto *gui = qobject_cast<MainGUI *>(QObject::parent());
    return gui ? gui->mainWindow() : nullptr;
}

bool TracepointLogModel::exportToFile(const QString &filename)
{
    auto *gui = qobject_cast<MainGUI *>(QObject::parent());
    const QString page = exportText(gui ? gui->sessionStartTime() : QDateTime());
    QString reason;
    const std::unique_ptr<QFileDevice> file = openFileForSaving(filename);
    // The order of the test matters: finishing is tried only on an open file, and its failure
    // fills in the reason. If opening failed the reason is still empty and comes from the file's
    // error text below.
    if (file->isOpen() && finishSavedFile(file.get(), page.toUtf8(), &reason))
        return true;
    if (!file->isOpen())
        reason = file->errorString();
    emit exportFailed(filename, reason);
    showWarningBox(dialogParent(), tr("Export Error"),
                   tr("Could not write the tracepoint log to %1.\n%2").arg(filename, reason));
    return false;
}
