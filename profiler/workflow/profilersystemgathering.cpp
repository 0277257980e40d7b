// The gathering of a finished run's blocks: the samples with their metric
// errors and the metrics collected at the end, the histograms, the Torsamp
// tables, and the backend's self-profile table.

#include "profiler/workflow/profilersystem.h"

#include "common/envswitches.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/samplemetricranges.h"
#include "profiler/replies/histogramblockresponse.h"
#include "profiler/replies/positionmetrictableblockresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "profiler/replies/sendhistogramsresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"
#include "profiler/replies/sendmetricscollectedattheendresponse.h"
#include "profiler/replies/sendsamplesresponse.h"
#include "profiler/replies/sendtorsamptablesresponse.h"
#include "protocol/replies/exception.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

const char *const supportTeam = "the Tavik Corveth support team";

// The text is a free function's, so it borrows ProfilerSystem::tr() for the translation context.
// Callers print the result through a "%s" format, so a percent sign in it cannot be taken for a
// conversion.
QString repeatedReplyWarning(const char *reply)
{
    // Both values go into one arg() call, which replaces %1 and %2 in a single pass; chained calls
    // would also scan the text inserted first for place markers.
    return ProfilerSystem::tr("Multiple %1 messages received: this suggests inefficiency and should be reported to "
                              "%2, but can otherwise be ignored.")
        .arg(QLatin1String(reply), QLatin1String(supportTeam));
}

// The largest value of a whole-run metric as an int; 0 when the profile has
// no valid metric of that name.
int maximumOf(const ProfilerData &profile, const char *name)
{
    const QString key = QLatin1String(name);
    return profile.hasValidMetric(key) ? profile.scalarMetric(key).max().toInt() : 0;
}

} // namespace

// Compares and reports only. The caller stores the index in its own mLast...Block member after
// accepting the block, so a refused block leaves the sequence where it was.
bool ProfilerSystem::isNextBlock(int last, int index, const char *replies)
{
    if (index == last) {
        report(22001, QStringLiteral("Received two %1 with blockIndex %2").arg(QLatin1String(replies)).arg(index));
        return false;
    }
    // The order test applies once a block has been accepted. With last = 4 and index = 7 the
    // report reads "Expected #5, received #7" and the caller drops the block; block 8 is then
    // refused as well, because 5 is still the next one due.
    if (last >= 0 && index != last + 1) {
        report(22001, QStringLiteral("Unexpected %1 order. Last received was #%2. Expected #%3, received #%4.")
                          .arg(QLatin1String(replies))
                          .arg(last)
                          .arg(last + 1)
                          .arg(index));
        return false;
    }
    return true;
}

// ---- Samples

void ProfilerSystem::gatherSamples()
{
    // The block size follows the sample count so that a run needs about a hundred blocks at most:
    // 250 samples give blocks of 3 and 84 blocks, the last holding one sample. gatherHistograms()
    // derives its blocks from the same number.
    const int blockSize = sampleBlockSize(mNumSamples);
    QVariantMap samples;
    samples.insert(QStringLiteral("blockSize"), blockSize);
    samples.insert(QStringLiteral("numBlocks"), numBlocksFor(mNumSamples, blockSize));
    samples.insert(QStringLiteral("numSamples"), mNumSamples);
    samples.insert(QStringLiteral("duration"), qint64(mDurationMs));
    samples.insert(QStringLiteral("collectHistograms"), mCollectHistograms);
    sendToAll(QStringLiteral("orq_send_external_metrics"), true);
    sendToAll(QStringLiteral("orq_send_samples"), true, samples);
    // The expected total is doubled with histograms because the progress signal counts samples and
    // histograms together: 250 samples then run to 500. Both block handlers must keep to this sum.
    emit gatherSamplesStarted(mCollectHistograms ? 2 * mNumSamples : mNumSamples, mNumSamplesRecorded);
    sendToAll(QStringLiteral("orq_metric_errors"), true);
}

void ProfilerSystem::processResponse(SendSamplesResponse *response)
{
    if (!mProfilerData) {
        report(22001, QStringLiteral("SendSamplesResponse received before ProfilerPlayResponse"));
        return;
    }
    // -1 stands for "no reply yet", so a reply announcing zero samples is valid and still lets the
    // stage finish. The number to wait for comes from this reply, not from the number requested; a
    // repeated reply leaves it unchanged.
    if (mNumSamplesExpected < 0 && !mSamplesGathered) {
        mNumSamplesExpected = response->numSamples().value().toInt();
        maybeFinishSamples();
        return;
    }
    qWarning("%s", qPrintable(repeatedReplyWarning("SendSamplesResponse")));
}

void ProfilerSystem::processResponse(SampleBlockResponse *response)
{
    if (!mProfilerData || !mSamples) {
        report(22001, QStringLiteral("SampleBlockResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mSamplesGathered)
        qWarning("Unexpected SampleBlockResponse received after gathering deemed complete");
    const int index = response->blockNumber();
    if (!isNextBlock(mLastSampleBlock, index, "SampleBlockResponses"))
        return;
    mLastSampleBlock = index;
    const QList<Sample *> samples = response->samples();
    for (Sample *sample : samples) {
        // The report does not reject anything: the sample is kept, and a block with several such
        // samples is reported once for each of them.
        if (sample->hasThreadBacktraces())
            report(22003, QStringLiteral("Unmerged thread backtraces in sample block %1").arg(index));
        mSamples->append(sample);
    }
    // The sample pointers are now held by mSamples, so the response has to let go of them;
    // otherwise two lists would refer to the same objects.
    response->clearSamples();
    emit gatherSamplesProgressChanged(mSamples->size() + (mCollectHistograms ? mNumHistogramsReceived : 0));
    maybeFinishSamples();
}

void ProfilerSystem::processResponse(SendMetricErrorsResponse *response)
{
    if (!mProfilerData) {
        report(22001, QStringLiteral("SendMetricErrorsResponse received before ProfilerPlayResponse"));
        return;
    }
    // The errors go straight into the profile, while the samples wait in mSamples. The flag, not
    // the content of the errors, is what maybeFinishSamples() waits for, so a reply without errors
    // counts too.
    mProfilerData->setMetricErrors(response->errors());
    mMetricErrorsReceived = true;
    maybeFinishSamples();
}

void ProfilerSystem::maybeFinishSamples()
{
    // The handlers of the sample count, the sample blocks and the metric errors all call this, so
    // these replies may arrive in any order; whichever completes the set moves the run on.
    if (mNumSamplesExpected < 0 || !mSamples || mSamples->size() < mNumSamplesExpected || !mMetricErrorsReceived)
        return;
    // Must be set before samplesReady(): that call can emit dataReady(), after which the receiver
    // owns the profile, and the destructor relies on the completed state to leave the profile
    // alone.
    mSamplesGathered = true;
    // With histograms the samples have to stay in mSamples, since the histogram blocks address
    // them by position there. gatherSamplesStopped() is then left to maybeFinishHistograms(), so
    // that the progress covers both halves.
    if (mCollectHistograms) {
        gatherHistograms();
        return;
    }
    emit gatherSamplesStopped();
    samplesReady();
}

// ---- Histograms

void ProfilerSystem::gatherHistograms()
{
    const int blockSize = sampleBlockSize(mNumSamples);
    // An environment value of zero or less is replaced by the default of 20 bins, so the command
    // carries a positive number.
    int numBins = envInt(envSwitchName("SAMPLER_NUM_HISTOGRAM_BINS"), defaultHistogramBins);
    if (numBins <= 0)
        numBins = defaultHistogramBins;

    QString ranges;
    try {
        SampleMetricRanges list;
        const int count = mSamples ? mSamples->size() : 0;
        // Entry i of the ranges belongs to sample i of mSamples. The histogram blocks are matched
        // by the same positions, so the list must not be reordered or emptied between this request
        // and the last block.
        list.resize(count);
        for (int i = 0; i < count; ++i) {
            Sample *sample = mSamples->at(i);
            const QStringList names = sample->metricNames();
            for (const QString &name : names) {
                const ScalarMetric &metric = sample->scalarMetric(name);
                // The reference writes into the list itself; a copy here would leave the ranges
                // that are sent unfilled.
                MetricRange &range = list.range(i, name);
                range.minimum = metric.min();
                range.maximum = metric.max();
            }
        }
        ranges = list.toBase64String();
    } catch (Exception *exception) {
        // Exceptions are thrown by pointer, so the handler has to delete them. The unique_ptr does
        // so once the signal has been delivered, which is why a receiver must not keep the
        // pointer.
        const std::unique_ptr<Exception> thrown(exception);
        emit reportException(thrown.get());
        return;
    }

    QVariantMap arguments;
    arguments.insert(QStringLiteral("blockSize"), blockSize);
    arguments.insert(QStringLiteral("numBlocks"), numBlocksFor(mNumSamples, blockSize));
    arguments.insert(QStringLiteral("numBins"), numBins);
    arguments.insert(QStringLiteral("ranges"), ranges);
    sendToAll(QStringLiteral("orq_send_histogram"), true, arguments);
}

// The parameter is unnamed because only the arrival of this reply matters; the histograms
// themselves come in HistogramBlockResponses.
void ProfilerSystem::processResponse(SendHistogramsResponse *)
{
    if (!mProfilerData) {
        report(22001, QStringLiteral("SendHistogramsResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mSendHistogramsReceived) {
        qWarning("%s", qPrintable(repeatedReplyWarning("SendHistogramsResponse")));
        return;
    }
    mSendHistogramsReceived = true;
    maybeFinishHistograms();
}

void ProfilerSystem::processResponse(HistogramBlockResponse *response)
{
    // The backend sends histograms only for samples it has sent: a block
    // before the profile, or one that addresses samples not received, is
    // dropped rather than written beyond the list.
    if (!mProfilerData || !mSamples) {
        report(22001, QStringLiteral("HistogramBlockResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mHistogramsGathered)
        qWarning("Unexpected HistogramBlockResponse received after gathering deemed complete");
    const int index = response->blockNumber();
    if (!isNextBlock(mLastHistogramBlock, index, "HistogramBlockResponses"))
        return;
    const QVector<SampleHistogram> &entries = response->histograms();
    const int count = entries.size();
    // The block's first sample is its size times its index: size 3 and index 4 address samples 12
    // to 14. The short last block must therefore report the common size rather than its own count.
    // The product is formed in 64 bits so that a large index cannot overflow before the range
    // check.
    const qint64 first = qint64(std::max(response->blockSize(), 1)) * std::max(index, 0);
    if (index < 0 || first + count > mSamples->size()) {
        report(22001, QStringLiteral("HistogramBlockResponse #%1 addresses samples %2 to %3, but %4 were received")
                          .arg(index)
                          .arg(first)
                          .arg(first + count - 1)
                          .arg(mSamples->size()));
        return;
    }
    // Stored only after the range check, so a block refused there does not count as received and
    // the same index can still be accepted later.
    mLastHistogramBlock = index;
    for (int i = 0; i < count; ++i) {
        Sample *sample = mSamples->at(int(first) + i);
        sample->setHistograms(entries.at(i).histograms());
        // The mark is only ever added here: an entry without it leaves a mark the sample already
        // has untouched.
        if (entries.at(i).ignoreSample())
            sample->setIgnoreSample(true);
    }
    mNumHistogramsReceived += count;
    emit gatherSamplesProgressChanged(mSamples->size() + mNumHistogramsReceived);
    maybeFinishHistograms();
}

void ProfilerSystem::maybeFinishHistograms()
{
    // The count of histograms and the closing reply are both needed, and either may come last, so
    // both handlers call this. One histogram entry is counted per sample, which is why the sample
    // count is the target.
    if (mNumHistogramsReceived < mNumSamplesExpected || !mSendHistogramsReceived)
        return;
    mHistogramsGathered = true;
    emit gatherSamplesStopped();
    samplesReady();
}

// ---- The samples into the profile

void ProfilerSystem::samplesReady()
{
    // Reached from the end of the sample or histogram stage, and directly from the log replay,
    // hence its own check that the complete play reply has been processed.
    if (!mSamples || !mProfilerData) {
        report(22001, QStringLiteral("samplesReady before ProfilerPlayResponse"));
        return;
    }
    // takeAll() empties mSamples first, so the destructor no longer finds these samples there.
    // From here each one ends up either in the profile or deleted in the handler below.
    const QList<Sample *> samples = mSamples->takeAll();
    for (Sample *sample : samples) {
        // A sample the profile cannot take (one without its trees) is
        // reported, not thrown out of the gathering.
        try {
            mProfilerData->addSample(sample);
        } catch (Exception *exception) {
            const std::unique_ptr<Exception> thrown(exception);
            // addSample() threw, so the profile has not taken the sample and it still has to be
            // deleted here. The loop then goes on with the next one.
            delete sample;
            emit reportException(thrown.get());
        }
    }
    mProfilerData->addDisabledMetricErrors();
    // Exactly one branch announces the profile now; the other leaves dataReady() to the Torsamp
    // stage. As the receiver owns the profile once the signal is emitted, nothing after it may use
    // the profile.
    if (maximumOf(*mProfilerData, "num_torsamp_tables") > 0)
        gatherTorsampTables();
    else
        emit dataReady(mProfilerData);
}

// ---- Torsamp tables

void ProfilerSystem::gatherTorsampTables()
{
    if (!mProfilerData) {
        report(22001, QStringLiteral("gatherTorsampTables before ProfilerPlayResponse"));
        return;
    }
    // Outside what the backend sends: more tables than lines per request,
    // or tables without their line count. The profile goes on without them.
    const int tables = maximumOf(*mProfilerData, "num_torsamp_tables");
    // Above the limit the division torsampLinesPerRequest / tables below would give 0 lines per
    // block, and no number of blocks could be derived from that.
    if (tables > torsampLinesPerRequest) {
        report(22001, QStringLiteral("Torsamp tables not gathered: %1 tables reported, at most %2 supported")
                          .arg(tables)
                          .arg(torsampLinesPerRequest));
        emit dataReady(mProfilerData);
        return;
    }
    // Asked separately because maximumOf() returns 0 for a missing metric as well as for a real
    // count of zero.
    if (!mProfilerData->hasValidMetric(QStringLiteral("num_torsamp_event_lines"))) {
        report(22001, QStringLiteral("Torsamp tables not gathered: the profile reports %1 tables but no "
                                     "\"num_torsamp_event_lines\"")
                          .arg(tables));
        emit dataReady(mProfilerData);
        return;
    }
    // samplesReady() calls this only with tables present, but as a public slot it can be called
    // without; the check keeps the division below from dividing by zero.
    if (tables <= 0) {
        emit dataReady(mProfilerData);
        return;
    }
    const int lines = maximumOf(*mProfilerData, "num_torsamp_event_lines");
    // The lines of one request are shared among the tables. With 4 tables and 900 lines, each
    // block holds up to 250 lines of a table, so a table needs 4 blocks. At least one block per
    // table is requested even for zero lines, because the stage cannot finish before a block has
    // arrived.
    const int blocksPerTable = std::max(numBlocksFor(lines, torsampLinesPerRequest / tables), 1);
    // Blocks are numbered from 0 across all tables: 4 tables of 4 blocks end at 15. It is set
    // before the command is sent because the reply handlers measure progress and completion
    // against it.
    mLastExpectedTorsampBlock = tables * blocksPerTable - 1;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("numBlocksPerTable"), blocksPerTable);
    arguments.insert(QStringLiteral("numTables"), tables);
    sendToAll(QStringLiteral("orq_send_torsamp_tables"), true, arguments);
    emit gatherTorsampTablesStarted(lines);
}

void ProfilerSystem::processResponse(SendTorsampTablesResponse *)
{
    if (!mProfilerData) {
        report(22001, QStringLiteral("SendTorsampTablesResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mSendTorsampTablesReceived) {
        qWarning("%s", qPrintable(repeatedReplyWarning("SendTorsampTablesResponse")));
        return;
    }
    mSendTorsampTablesReceived = true;
    maybeFinishTorsampTables();
}

void ProfilerSystem::processResponse(PositionMetricTableBlockResponse *response)
{
    if (!mProfilerData) {
        report(22001, QStringLiteral("PositionMetricTableBlockResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mTorsampTablesGathered)
        qWarning("Unexpected PositionMetricTableBlockResponse received after gathering deemed complete;");
    const int index = response->blockNumber();
    if (!isNextBlock(mLastTorsampBlock, index, "PositionMetricTableBlockResponse"))
        return;
    mLastTorsampBlock = index;
    mProfilerData->addTorsampTable(response->table());
    const qint64 expected = qint64(mLastExpectedTorsampBlock) + 1;
    // With 16 blocks expected, index 3 gives 4 * 100 / 16 = 25 percent. A surplus block is capped
    // at 100, and without an expected number the division is avoided and 100 is reported.
    const int percent = expected > 0 ? int(std::min<qint64>(100, (qint64(index) + 1) * 100 / expected)) : 100;
    emit gatherTorsampTablesProgressChanged(percent);
    maybeFinishTorsampTables();
}

void ProfilerSystem::maybeFinishTorsampTables()
{
    // The test for a negative index is needed because both members start at -1: without it, the
    // closing reply alone could look like a complete stage. Completion goes by the index of the
    // last accepted block, not by a count.
    if (mLastTorsampBlock < 0 || mLastTorsampBlock < mLastExpectedTorsampBlock || !mSendTorsampTablesReceived)
        return;
    if (mLastTorsampBlock > mLastExpectedTorsampBlock)
        report(22001, QStringLiteral("Received Torsamp table / PositionMetricTableBlockResponse with id (%1) greater "
                                     "than the last expected block (%2)")
                          .arg(mLastTorsampBlock)
                          .arg(mLastExpectedTorsampBlock));
    // A surplus block after the stage completed is reported above; the
    // profile, already handed over, is not announced a second time.
    if (mTorsampTablesGathered)
        return;
    mTorsampTablesGathered = true;
    emit gatherTorsampTablesStopped();
    emit dataReady(mProfilerData);
}

// ---- Metrics collected at the end and the self-profile table

void ProfilerSystem::processResponse(SendMetricsCollectedAtTheEndResponse *response)
{
    if (!mProfilerData) {
        report(22001, QStringLiteral("SendMetricsCollectedAtTheEndResponse received before ProfilerPlayResponse"));
        return;
    }
    mProfilerData->setMpiCallMetrics(response->mpiCallMetrics());
    // The table is diagnostic output only, printed when the switch is on; the profile does not
    // receive these datapoints.
    if (envSwitchEnabled("TIME_ORQ_BACKEND"))
        printSelfProfile(*response);
}

namespace {

QString cell(const QString &text)
{
    // Pads to nine characters but does not shorten: a longer text is printed whole and shifts the
    // rest of its row.
    return text.rightJustified(9, QLatin1Char(' '));
}

QString formatMiB(const MetricValue &kib)
{
    // The value comes in KiB, so 1536 is shown as 1.50.
    return cell(MetricValue(kib.toDouble() / 1024.0).toString(2));
}

QString formatMiBDelta(const MetricValue &kib)
{
    const QString text = MetricValue(kib.toDouble() / 1024.0).toString(2);
    // Compared after rounding, so a change too small to show is left blank too: 4 KiB is 0.0039
    // MiB, prints as 0.00 and becomes empty. The blank is still padded to keep the columns
    // aligned.
    return cell(text == QLatin1String("0.00") ? QString() : text);
}

} // namespace

void ProfilerSystem::printSelfProfile(const SendMetricsCollectedAtTheEndResponse &response) const
{
    qDebug() << " ==== Backend self-profile data (initial memory +/- delta ) ====";
    // Returns a QByteArray by value; the constData() pointers taken from it below stay valid
    // because the temporaries live until the end of the whole output statement.
    const auto c = [](const char *text) { return cell(QLatin1String(text)).toLatin1(); };
    qDebug() << " " << c("dur (ms)").constData() << " | " << " " << c("zozaz mem").constData() << " " << c("+/- (MiB)").constData() << " | " << " "
             << c("debug mem").constData() << " " << c("+/- (MiB)").constData() << " | " << " " << c("tar mem").constData() << " " << c("+/- (MiB)").constData()
             << " | " << " " << c("sys (MiB)").constData() << " | " << " " << c("elements").constData() << " | " << "Phase";
    qDebug() << qPrintable(QLatin1Char(' ') + QString(139, QLatin1Char('-')));

    const SelfProfileDatapointBundle points = response.selfProfileDatapoints();
    QStringList phases = points.nameList();
    // Sorted by name, so that the rows of different runs come in the same order and can be
    // compared.
    std::sort(phases.begin(), phases.end());
    for (const QString &phase : phases) {
        const SelfProfileDatapoint point = points.value(phase);
        const auto max = [&point](SelfProfileDatapoint::Statistic s) { return point.statistic(s).max(); };
        using S = SelfProfileDatapoint;
        // The order has to match the headings above and the fixed indices 0 to 8 used in the
        // output below; a new column means changing all three.
        const QString cells[] = {
            cell(max(S::Duration).toIntegerString()), formatMiB(max(S::RssSelfInitial)),
            formatMiBDelta(max(S::RssSelfDelta)),     formatMiB(max(S::RssGdbInitial)),
            formatMiBDelta(max(S::RssGdbDelta)),      formatMiB(max(S::RssTargetInitial)),
            formatMiBDelta(max(S::RssTargetDelta)),   formatMiB(max(S::SysMemUsed)),
            cell(max(S::NumElements).toIntegerString()),
        };
        // qPrintable() hands QDebug a plain C string; a QString streamed directly would be printed
        // in quotation marks, which would upset the padded columns.
        qDebug() << " " << qPrintable(cells[0]) << " | " << " " << qPrintable(cells[1]) << " "
                 << qPrintable(cells[2]) << " | " << " " << qPrintable(cells[3]) << " " << qPrintable(cells[4])
                 << " | " << " " << qPrintable(cells[5]) << " " << qPrintable(cells[6]) << " | " << " "
                 << qPrintable(cells[7]) << " | " << " " << qPrintable(cells[8]) << " | " << " " << phase;
    }
}
