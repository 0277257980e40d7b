/*
 * Turns each answer of an array evaluation into CSV lines as it arrives and puts the finished file
 * in place once no more answers are due. A successful open comes first, since it makes the text
 * stream that the other methods write through; a null stream also marks the export as over, so
 * later answers are ignored. Each run goes to writeRun, which rebuilds the subscripts by stepping
 * an index through the run's block. The endings with and without missing processes share
 * writeFile, unless nobody answered.
 */
#include "debugger/gui/arrays/mdaexportlistaction.h"

#include "common/timinglog.h"
#include "protocol/replies/arrayresponse.h"

#include <QTextStream>

namespace {

// The next index of a block's box: the last dimension fastest, or with
// column order the first.
void advanceListCursor(IndexVector &cursor, const ArrayBlock &block, bool columnMajor)
{
    // From (0, 2) in the box (0, 0) to (1, 2), row order overshoots the last position, resets it
    // to 0 and carries to (1, 0); column order goes to (1, 2) without a carry. Past the last
    // element the cursor wraps to the box's first corner.
    const int count = cursor.size();
    for (int step = 0; step < count; ++step) {
        const int i = columnMajor ? step : count - 1 - step;
        cursor[i] += 1;
        if (i < block.to().size() && cursor.at(i) <= block.to().at(i))
            return;
        cursor[i] = i < block.from().size() ? block.from().at(i) : 0;
    }
}

// A quote inside the value is doubled, so a"b is written as "a""b".
QString listQuoted(QString value)
{
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

MDAExportListAction::MDAExportListAction(ActorBase *actor, const ArrayExpression &definition)
    : MDAExportFileAction(actor), m_definition(definition)
{
}

MDAExportListAction::~MDAExportListAction()
{
    m_out.reset();
    if (!m_timingFinished)
        TimingLog::instance()->finish(QStringLiteral("mda-csv-export"), false);
}

bool MDAExportListAction::open(const QString &fileName)
{
    m_out.reset();
    if (!openDestination(fileName))
        return false;
    m_out = std::make_unique<QTextStream>(destination());
    QTextStream &out = *m_out;
    for (int i = 0; i < m_definition.dimensionCount(); ++i)
        out << '"' << m_definition.replacees().value(i) << "\",";
    out << "\"value\"\n";
    return true;
}

void MDAExportListAction::handleResponse(Command *, Response *response)
{
    if (hasFailed() || !m_out)
        return;
    auto *answer = dynamic_cast<ArrayResponse *>(response);
    if (!answer) {
        takeUnusableAnswer(response);
        return;
    }
    for (const ArrayBlock &block : answer->blocks()) {
        for (const ArrayRun &run : block.runs())
            writeRun(block, run, answer->zColumnMajor());
    }
    if (!allAnswersArrived())
        return;
    if (!missingProcesses().isEmpty()) {
        endWithMissingProcesses();
        return;
    }
    writeFile();
}

bool MDAExportListAction::writeFile()
{
    // The stream buffers its text, so its status tells of a failed write only after the flush. The
    // device's error text is read before the commit, which gets the chance to replace it with its
    // own.
    m_out->flush();
    const bool streamed = m_out->status() == QTextStream::Ok;
    m_out.reset();
    QString reason = destination()->errorString();
    const bool written = streamed && commitDestination(&reason);
    if (!written)
        fail(tr("Export Error"), tr("Could not write the exported data to %1.\n%2").arg(fileName(), reason));
    finish();
    return written;
}

void MDAExportListAction::endWithMissingProcesses()
{
    if (hasFailed() || !m_out)
        return;
    if (!anyAnswerArrived()) {
        m_out.reset();
        fail(tr("Export Error"), notWrittenText());
        finish();
        return;
    }
    // Every line names its element, so the lines of the processes that
    // answered stand on their own.
    if (writeFile())
        warn(tr("Export Error"), tr("%1 did not answer: %2 holds the elements of the other processes only.")
                                     .arg(missingProcessesText(), fileName()));
}

void MDAExportListAction::writeRun(const ArrayBlock &block, const ArrayRun &run, bool columnMajor)
{
    QTextStream &out = *m_out;
    const int dimensions = m_definition.dimensionCount();
    // A start with fewer positions than the array has dimensions is filled up, so that
    // cursor.at(i) below stays in range.
    IndexVector cursor = run.start();
    if (cursor.size() < dimensions)
        cursor.resize(dimensions);
    const QStringList values = run.valueTexts();
    for (const QString &value : values) {
        for (int i = 0; i < dimensions; ++i) {
            if (i > 0)
                out << ',';
            out << m_definition.zMin(i) + qint64(cursor.at(i));
        }
        out << ',';
        if (run.quoted())
            out << listQuoted(value) << '\n';
        else
            out << value << '\n';
        advanceListCursor(cursor, block, columnMajor);
    }
}

void MDAExportListAction::finish()
{
    if (m_timingFinished)
        return;
    m_timingFinished = true;
    TimingLog::instance()->finish(QStringLiteral("mda-csv-export"), true);
}

#include "moc_mdaexportlistaction.cpp"
