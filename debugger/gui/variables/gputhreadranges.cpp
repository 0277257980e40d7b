/*
 * Turns lists of GPU thread ranges, one list per kernel, into HTML paragraphs. A single pass over
 * a list adds up the threads of every range but formats just the first few, so the total in the
 * heading also covers ranges that are not listed.
 */
#include "debugger/gui/variables/gputhreadranges.h"

#include "common/texthelpers.h"
#include "debugger/model/vprocess.h"

#include <QCoreApplication>

namespace {

// Ranges listed per kernel; further ones are only counted.
const int listedRanges = 5;
const QString lineBreak = QStringLiteral("<br/>");

QString tr(const char *text)
{
    return QCoreApplication::translate("GpuThreadRanges", text);
}

QString rangeLine(const GpuThreadRange &range)
{
    return htmlMonospace(range.low().toString()) + QStringLiteral(" &hellip; ")
        + htmlMonospace(range.high().toString()) + QStringLiteral(" (") + QString::number(range.threadCount())
        + (range.threadCount() == 1 ? tr(" thread)") : tr(" threads)")) + lineBreak;
}

} // namespace

QString gpuThreadRangesHtml(const QMap<int, QList<GpuThreadRange>> &ranges)
{
    VProcess *process = VProcess::current();
    if (!process)
        return QString();
    QString html;
    for (auto it = ranges.constBegin(); it != ranges.constEnd(); ++it) {
        const QList<GpuThreadRange> &list = it.value();
        if (list.isEmpty())
            continue;
        qint64 total = 0;
        QString lines;
        // With seven ranges, five get a line and "..." follows, while total sums all seven.
        for (int i = 0; i < list.size(); ++i) {
            total += list.at(i).threadCount();
            if (i < listedRanges)
                lines += rangeLine(list.at(i));
        }
        // Each range line ends in a break. A complete list drops the last one so that the
        // paragraph has no blank line at its end; a cut list needs it to put "..." on its own
        // line.
        if (list.size() <= listedRanges)
            lines.chop(lineBreak.size());
        else
            lines += QStringLiteral("...");
        const int kernel = process->gpuThreadNumberAt(process->indexOfThreadId(it.key()));
        html += QStringLiteral("<p style='white-space:pre;'>") + tr("Kernel ") + QString::number(kernel)
            + QStringLiteral(": ") + QString::number(total) + tr(" GPU thread")
            + (total == 1 ? QString() : QStringLiteral("s")) + lineBreak + lines + QStringLiteral("</p>");
    }
    return html;
}
