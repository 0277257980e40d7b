// bench-libs: corveth-gui
//
// An HTML log page of 100000 message rows (number, type, time, ranks and a
// message of about 60 characters with spaces), built with the page's
// table and value helpers and serialised with its inlined scripts, against
// a bare QDomDocument holding the same elements and text, serialised the
// same way, in the same iteration. The "ratio" counter is our time over the
// bare time; the reported time is ours.

#include "bench/guibenchsupport.h"
#include "gui/htmllog.h"

#include <benchmark/benchmark.h>

#include <QDomDocument>

namespace {

constexpr int RowCount = 100000;

QString messageText(int i)
{
    return QStringLiteral("Process %1 stopped at breakpoint 2 in solve (solver.c:%2)").arg(i).arg(i % 700);
}

qint64 oursOnce()
{
    HtmlLog log(nullptr, QStringLiteral("Run"), QStringLiteral("h"), false);
    log.addMessagesSection();
    QDomElement tbody = log.messagesElement();
    for (int i = 0; i < RowCount; ++i) {
        QDomElement row = log.addNumberedRow(tbody, log.messageCount(), true);
        for (const QString &text : { QStringLiteral("Stop"), QStringLiteral("0:12.345"), QString::number(i), messageText(i) }) {
            QDomElement cell = log.createElement(QStringLiteral("td"));
            log.appendValue(cell, text);
            row.appendChild(cell);
        }
    }
    return log.contentsText().toUtf8().size();
}

qint64 bareOnce()
{
    QDomDocument document;
    QDomElement body = document.createElement(QStringLiteral("body"));
    document.appendChild(body);
    QDomElement tbody = document.createElement(QStringLiteral("tbody"));
    body.appendChild(tbody);
    for (int i = 0; i < RowCount; ++i) {
        QDomElement row = document.createElement(QStringLiteral("tr"));
        tbody.appendChild(row);
        QDomElement number = document.createElement(QStringLiteral("td"));
        number.appendChild(document.createTextNode(QString::number(i + 1)));
        row.appendChild(number);
        for (const QString &text : { QStringLiteral("Stop"), QStringLiteral("0:12.345"), QString::number(i), messageText(i) }) {
            QDomElement cell = document.createElement(QStringLiteral("td"));
            cell.appendChild(document.createTextNode(text));
            row.appendChild(cell);
        }
    }
    return document.toString(0).toUtf8().size();
}

void BM_HtmlLogPage(benchmark::State &state)
{
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(oursOnce());
        const double ours = benchsupport::secondsSince(start);
        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(bareOnce());
        ratio.baseline += benchsupport::secondsSince(start);
        ratio.ours += ours;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["rows"] = RowCount;
}
BENCHMARK(BM_HtmlLogPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
