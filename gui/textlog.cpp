/*
 * Gathers a plain-text log in memory and writes it to its file in one go when it is committed.
 * Most entries become lines with a category and often the ranks in front, built by writeBlock,
 * writeLines and writeLine; raw output is appended as it is. The file has to be opened before the
 * commit, which first flushes the entries still being merged, then writes the text as UTF-8 and
 * releases the file. The outcome is remembered, so a repeated commit gives the same answer. In
 * test mode a second copy of the entries is kept.
 */
#include "gui/textlog.h"

#include "common/texthelpers.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/logaddtracepoint.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/offlinesupport.h"
#include "gui/sourceviews/kyrsourceviewhost.h"
#include "gui/valueformat.h"
#include "libs/util/savefile.h"
#include "protocol/replies/tracepointresponse.h"


#include <algorithm>

namespace {

// The debugger window's words for ranks and threads, when it is shown.
const KyrSourceViewHost *textLogWordHost()
{
    MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
    // Null both without a tool and when its main window is of another kind; the callers then use
    // "Process" and "Thread".
    return tool ? dynamic_cast<const KyrSourceViewHost *>(tool->mainGUI()) : nullptr;
}

QString textLogRanksWord()
{
    const KyrSourceViewHost *host = textLogWordHost();
    const QString word = host ? host->ranksTerm(true, false) : QString();
    return word.isEmpty() ? QStringLiteral("Process") : word;
}

QString textLogThreadsWord()
{
    const KyrSourceViewHost *host = textLogWordHost();
    const QString word = host ? host->threadsTerm(true, false) : QString();
    return word.isEmpty() ? QStringLiteral("Thread") : word;
}

// A value list item or list of items as one line, blank-separated.
QString textLogValuesText(const QVariant &value)
{
    // Nested lists are flattened by recursion and empty parts leave no gap: the list "x:", ("",
    // "3") becomes "x: 3".
    if (value.type() != QVariant::List)
        return value.toString().trimmed();
    QString text;
    for (const QVariant &item : value.toList()) {
        const QString part = textLogValuesText(item);
        if (!part.isEmpty())
            text += part + QLatin1Char(' ');
    }
    return text.trimmed();
}

// A hit's values: "name:" and the exact value text per variable.
QString textLogHitValues(const TracepointResponse &hit)
{
    // Each variable is a pair of its own, and flattening joins them all: i at 7 and j at 9 read
    // "i: 7 j: 9".
    QVariantList list;
    for (const TracepointValues::Entry &value : hit.variables())
        list << QVariant(QVariantList{QStringLiteral("%1:").arg(value.name), value.summary.text()});
    return textLogValuesText(list);
}

QString textLogTracepointName(int id)
{
    if (BreakpointModel::hasInstance())
        return BreakpointModel::instance()->describeBreakpoint(id);
    return QString::number(id);
}

} // namespace

TextLog::TextLog(QObject *parent) : FileOfflineLog(parent)
{
    // Stops and data are held back until a flush, so the text is complete only after flushPending.
    setStopMode(MergeStopsUntilFlush);
    setDataMode(CollectDataUntilFlush);
}

TextLog::~TextLog()
{
    // The last chance to write a log that was opened but not committed. A destructor has no caller
    // to tell, so a failure goes to standard error.
    if (!m_file || m_committed)
        return;
    QString errorText;
    if (!commit(&errorText))
        writeToStandardError(errorText + QLatin1Char('\n'));
}

TextLog *TextLog::create(const QFileInfo &file, QObject *parent)
{
    auto *log = new TextLog(parent);
    // The absolute path keeps the target the same if the working directory changes before the file
    // is opened.
    log->setFileName(file.absoluteFilePath());
    return log;
}

void TextLog::setFileName(const QString &name)
{
    m_fileName = name;
}

bool TextLog::open(QString *errorText)
{
    if (m_file)
        return true;
    if (m_fileName.isEmpty()) {
        if (errorText)
            *errorText = tr("The log file has no name.");
        return false;
    }
    // Held locally until it is known to be open, so a failed attempt leaves m_file null and open
    // can be tried again.
    std::unique_ptr<QFileDevice> file = openFileForSaving(m_fileName);
    if (!file->isOpen()) {
        if (errorText)
            *errorText = file->errorString();
        return false;
    }
    m_file = std::move(file);
    // Opening again after a commit allows another one, which writes the whole text gathered so
    // far, not just what was added since.
    m_committed = false;
    return true;
}

void TextLog::openOrExit()
{
    QString errorText;
    if (open(&errorText))
        return;
    exitForOfflineLogOpenFailure(m_fileName, errorText);
}

bool TextLog::commit(QString *errorText)
{
    if (!m_committed) {
        // Must come before the text is encoded, or the entries still held back would be missing
        // from the file.
        flushPending();
        m_committed = true;
        if (!m_file) {
            m_commitResult = false;
            m_commitError = tr("Could not write the log file \"%1\": it was not opened.").arg(m_fileName);
        } else {
            QString reason;
            m_commitResult = finishSavedFile(m_file.get(), m_text.toUtf8(), &reason);
            if (!m_commitResult)
                m_commitError = tr("Could not write the log file \"%1\": %2.").arg(m_fileName, reason);
            // With the file released, finish has nothing left to do and open can start afresh.
            m_file.reset();
        }
    }
    if (!m_commitResult && errorText)
        *errorText = m_commitError;
    return m_commitResult;
}

void TextLog::finish()
{
    // After a commit the file is gone, so a failure already reported there is not printed a second
    // time.
    if (!m_file)
        return;
    QString errorText;
    if (!commit(&errorText))
        writeToStandardError(errorText + QLatin1Char('\n'));
}

void TextLog::append(const QString &text)
{
    m_text += text;
}

void TextLog::writeLine(const QString &prefix, const QString &text)
{
    // One arg call fills both places, so a "%1" or "%2" within the prefix or the text is not taken
    // for a placeholder.
    const QString line = QStringLiteral("%1: %2\n").arg(prefix, text);
    append(line);
    if (OfflineSupport::isTestMode())
        m_testText += line;
}

void TextLog::writeLines(const QString &prefix, const QString &text)
{
    // Every line gets the prefix and empty lines are dropped: "a\n\nb" gives two entries, and an
    // empty text gives none.
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        writeLine(prefix, part);
}

void TextLog::writeBlock(const QString &category, const ProcessSet &ranks, const QString &text,
                         const QString &fallback)
{
    writeLines(QStringLiteral("%1 (%2)").arg(category, ranksText(ranks, fallback)), text);
}

void TextLog::logMessage(const LogMessage &message)
{
    // The job runs again: a snapshot taken before is over, so the next one
    // is not skipped as overlapping.
    OfflineSupport *support = OfflineSupport::instance();
    if (message.isProgress() && support && support->snapshotInProgress())
        support->stopSnapshot();
    const QString category = QStringLiteral("message");
    writeBlock(category, message.ranks(), message.text(), QString());
    writeBlock(category, message.ranks(), message.details(), QString());
}

void TextLog::logOutput(const LogOutput &output)
{
    const OutputBlock block = output.block();
    writeBlock(block.channel(), block.ranks(), block.text(), output.prefix());
}

void TextLog::logStop(const LogStop &stop)
{
    writeBlock(QStringLiteral("message"), stop.ranks(), stop.text(), QString());
}

void TextLog::logStacks(const LogData &data)
{
    const QString category = QStringLiteral("message");
    writeLines(category, data.kindTitle());
    writeLines(category, textTable(mergeStackVariables(data.value().toList())));
}

void TextLog::logCurrentStack(const LogData &data)
{
    const QString category = QStringLiteral("message");
    writeLines(category, data.kindTitle());
    writeLines(category, data.value().toString());
}

void TextLog::logVariables(const LogData &data)
{
    const QVariantMap variables = data.value().toMap();
    QVariantList flat;
    // QVariantMap iterates in ascending key order.
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
        flat << QStringLiteral("%1:").arg(it.key());
        const QVariantList items = it.value().toList();
        if (items.isEmpty())
            continue;
        // The first item is not printed; it only helps to decide on the note below. For x with the
        // items A, 1 and 9 the values read "x: 1 9", and a variable without items shows its name
        // alone.
        const QVariantList rest = items.mid(1);
        flat << rest;
        if (rest.size() == 2 && items.first().toString().contains(QLatin1String("EQUAL")))
            flat << tr("(different)");
    }
    const QString category = QStringLiteral("message");
    writeLines(category, data.kindTitle());
    writeLines(category, textLogValuesText(flat));
}

void TextLog::logLeaks(const LogLeaks &leaks)
{
    const QString category = QStringLiteral("message");
    writeLines(category, tr("Leak Report"));
    // Two passes over the ranks: first one summary line for each, then the backtraces of their
    // functions, so that the totals stand together at the top.
    for (const RankAllocation &rank : leaks.rankAllocations()) {
        QStringList items;
        for (const FunctionAllocation &function : rank.functions)
            items << tr("%1 %2").arg(formatSiBytes(function.size), function.function);
        if (rank.othersSize != 0)
            items << tr("%1 Others").arg(formatSiBytes(rank.othersSize));
        writeLines(category, tr("Rank %1 : %2").arg(rank.rank).arg(formatSiBytes(rank.totalsSize))
                                 + QStringLiteral(" | ") + items.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
    }
    for (const RankAllocation &rank : leaks.rankAllocations()) {
        for (const FunctionAllocation &function : rank.functions) {
            writeLines(category, tr("Backtraces for [%1] on [rank %2]").arg(function.function).arg(rank.rank));
            for (const BacktraceAllocation &path : function.callPaths) {
                writeLines(category, tr("Size : %1 Count : %2").arg(formatSiBytes(path.size)).arg(path.count));
                for (int i = 0; i < path.lines.size(); ++i)
                    writeLines(category, QStringLiteral("#%1 %2").arg(i).arg(path.lines.at(i)));
            }
        }
    }
    // Written as one entry, unlike the lines above: the prefix stands only before the heading, and
    // the CSV rows below it stay free of prefixes and can be used as they are.
    writeLine(category, tr("Raw CSV data from the Leak Report:\n%1").arg(leaks.csvText()));
}

void TextLog::logTracepointHit(const TracepointResponse &hit)
{
    const QString line = QStringLiteral("[%1] ").arg(textLogTracepointName(hit.id())) + textLogHitValues(hit);
    writeBlock(QStringLiteral("tracepoint"), hit.processes(), line, QString());
}

void TextLog::logAddTracepoint(const LogAddTracepoint &added)
{
    logMessage(added);
}

void TextLog::logEditTracepoint(const LogEditTracepoint &edited)
{
    logMessage(edited);
}

void TextLog::logRawOutput(const LogRawOutput &output)
{
    const QString text = output.text();
    // Neither a prefix nor a line break is added, so the output's own line ends decide the layout.
    // Only the test copy gets a break after each piece.
    append(text);
    if (OfflineSupport::isTestMode())
        m_testText += text + QLatin1Char('\n');
}

QVariant TextLog::stackRowDetails(const QString &rankAndThread, const QVariantMap &variables, int) const
{
    if (variables.isEmpty())
        return QVariant(QString());
    QString text = rankAndThread;
    const QString ranks = textLogRanksWord();
    text.replace(ranks + QLatin1Char(' '), ranks + QLatin1Char('='));
    // Without its first letter the word matches both "Thread" and "thread". With x holding 5 as
    // its third item, "Process 0, thread 2" ends up as "[Process=0, thread=2], x=5". A word of one
    // letter leaves nothing to search for and is skipped.
    const QString threads = textLogThreadsWord().mid(1);
    if (!threads.isEmpty())
        text.replace(threads + QLatin1Char(' '), threads + QLatin1Char('='));
    text = QStringLiteral("[%1]").arg(text);
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
        const QVariantList items = it.value().toList();
        // A short list (a damaged stored logbook) shows an empty value.
        const QString value = items.size() > 2 ? items.at(2).toString() : QString();
        text += QStringLiteral(", %1=%2").arg(it.key(), value);
    }
    return QVariant(text);
}

QString TextLog::textTable(const QList<QVariant> &rows)
{
    // Column widths need every row, so the cells are turned into text and measured first and laid
    // out in a second pass.
    QVector<int> widths;
    QVector<QStringList> cells;
    cells.reserve(rows.size());
    for (const QVariant &row : rows) {
        QStringList texts;
        for (const QVariant &cell : row.toList())
            texts << textLogValuesText(cell);
        for (int column = 0; column < texts.size(); ++column) {
            // Rows may differ in length; the list of widths grows to the longest one.
            if (column >= widths.size())
                widths << 0;
            widths[column] = std::max(widths[column], int(texts.at(column).size()));
        }
        cells << texts;
    }
    QString text;
    for (const QStringList &row : cells) {
        QString line;
        for (int column = 0; column < row.size(); ++column) {
            // The last cell of a row is not padded, which avoids trailing blanks. The rows (a, bc)
            // and (def, g) have a first column of width 3 and become "a   bc" and "def g".
            if (column + 1 < row.size())
                line += row.at(column).leftJustified(widths.at(column)) + QLatin1Char(' ');
            else
                line += row.at(column);
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}
