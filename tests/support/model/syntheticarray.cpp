#include "syntheticarray.h"

#include "common/processset.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QVector<qint64> syntheticNumbers(const QString &text)
{
    QVector<qint64> numbers;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << part.trimmed().toLongLong();
    return numbers;
}

QString syntheticJoin(const QVector<qint64> &numbers)
{
    QStringList parts;
    for (qint64 n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

bool syntheticFlag(const QHash<QString, QString> &parameters, const QString &name)
{
    const QString text = parameters.value(name).trimmed().toLower();
    return text == QLatin1String("yes") || text == QLatin1String("true") || text == QLatin1String("1");
}

// "$value OP N"; an empty filter passes everything.
struct SyntheticFilter
{
    explicit SyntheticFilter(const QString &text)
    {
        static const QRegularExpression form(QStringLiteral("^\\s*\\$value\\s*(>=|<=|==|!=|>|<)\\s*(-?[0-9.]+)\\s*$"));
        const QRegularExpressionMatch match = form.match(text);
        active = !text.isEmpty();
        if (match.hasMatch()) {
            op = match.captured(1);
            bound = match.captured(2).toDouble();
        }
    }
    bool passes(double v) const
    {
        if (!active)
            return true;
        if (op == QLatin1String(">"))
            return v > bound;
        if (op == QLatin1String("<"))
            return v < bound;
        if (op == QLatin1String(">="))
            return v >= bound;
        if (op == QLatin1String("<="))
            return v <= bound;
        if (op == QLatin1String("=="))
            return v == bound;
        if (op == QLatin1String("!="))
            return v != bound;
        return false;
    }
    bool active = false;
    QString op;
    double bound = 0;
};

// The global value of a subscript vector on the process at `position` of
// the command's set, or false when the element is not that process's.
bool syntheticElement(const ArrayExpression &e, const QVector<qint64> &subscripts, int position, qint64 localRows,
                      double *value)
{
    qint64 distributed = 0;
    for (int k = e.firstDistributedDimension(); k < e.distributedDimensionEnd(); ++k)
        distributed = distributed * e.extent(k) + (subscripts.value(k) - e.zMin(k));
    if (e.distributedDimensionCount() > 0 && distributed != position)
        return false;
    QVector<qint64> local;
    for (int k = e.firstLocalDimension(); k < e.localDimensionEnd(); ++k)
        local << subscripts.value(k);
    const qint64 i = distributed * localRows + local.value(0, 0);
    const qint64 j = local.value(1, 0);
    *value = SyntheticArrayBackend::valueAt(i, j);
    return true;
}

QString syntheticNumberText(double v)
{
    return QString::number(v, 'g', 15);
}

QString syntheticBinary(const QList<double> &values, bool asDouble, bool bigEndian)
{
    QByteArray bytes;
    for (double v : values) {
        if (asDouble) {
            quint64 bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            bits = bigEndian ? qToBigEndian(bits) : qToLittleEndian(bits);
            bytes.append(reinterpret_cast<const char *>(&bits), sizeof bits);
        } else {
            qint32 n = qint32(v);
            n = bigEndian ? qToBigEndian(n) : qToLittleEndian(n);
            bytes.append(reinterpret_cast<const char *>(&n), sizeof n);
        }
    }
    return QString::fromLatin1(bytes.toBase64());
}

// Every subscript vector of the slice, in row-major order, handed to `visit`.
void syntheticEachSubscript(const ArrayExpression &e, const std::function<void(const QVector<qint64> &)> &visit)
{
    const int n = e.dimensionCount();
    if (n == 0)
        return;
    QVector<qint64> subscripts = e.zMins();
    for (int k = 0; k < n; ++k) {
        if (e.extent(k) <= 0)
            return;
    }
    for (;;) {
        visit(subscripts);
        int k = n - 1;
        while (k >= 0 && ++subscripts[k] > e.zMax(k)) {
            subscripts[k] = e.zMin(k);
            --k;
        }
        if (k < 0)
            return;
    }
}

} // namespace

SyntheticArrayBackend::SyntheticArrayBackend(ScriptedLSystem2Impl *far) : m_far(far), m_previous(far->onSent)
{
    far->onSent = [this](const SentText &sent) {
        if (m_previous)
            m_previous(sent);
        answer(sent);
    };
}

SyntheticArrayBackend::~SyntheticArrayBackend()
{
    m_far->onSent = m_previous;
}

void SyntheticArrayBackend::release()
{
    const QStringList texts = held;
    held.clear();
    for (const QString &text : texts) {
        if (deliver)
            deliver(text);
        else
            m_far->playText(text);
    }
}

void SyntheticArrayBackend::send(const QString &text)
{
    if (!answering)
        held << text;
    else if (deliver)
        deliver(text);
    else
        m_far->playText(text);
}

ArrayExpression SyntheticArrayBackend::requestOf(const QString &command)
{
    const QHash<QString, QString> p = ScriptedLSystem2Impl::parametersOf(command);
    QVector<int> axes;
    for (qint64 a : syntheticNumbers(p.value(QStringLiteral("axes"))))
        axes << int(a);
    QVector<qint64> mins = syntheticNumbers(p.value(QStringLiteral("zmins")));
    QVector<qint64> maxs = syntheticNumbers(p.value(QStringLiteral("zmaxs")));
    // A staggered dimension's bounds come from the next pair of
    // independent bound expressions.
    const QStringList minExpressions = p.value(QStringLiteral("zminexprsindep")).split(QLatin1Char(','));
    const QStringList maxExpressions = p.value(QStringLiteral("zmaxexprsindep")).split(QLatin1Char(','));
    int next = 0;
    for (int k = 0; k < maxs.size() && p.contains(QStringLiteral("zmaxexprsindep")); ++k) {
        if (maxs.at(k) != std::numeric_limits<qint64>::max())
            continue;
        mins[k] = minExpressions.value(next).trimmed().toLongLong();
        maxs[k] = maxExpressions.value(next).trimmed().toLongLong();
        ++next;
    }
    return ArrayExpression(p.value(QStringLiteral("expression")),
                           p.value(QStringLiteral("replacees")).split(QLatin1Char(','), Qt::SkipEmptyParts),
                           p.value(QStringLiteral("distributed dimension count")).toInt(), mins, maxs, axes,
                           syntheticFlag(p, QStringLiteral("z column major")), QStringList(), QStringList(), QString(),
                           QString());
}

void SyntheticArrayBackend::answer(const SentText &sent)
{
    // The ranks asked, in order; a command to one master's path is its rank's.
    ProcessSet ranks(sent.nodes);
    if (ranks.isEmpty() && sent.path.startsWith(QLatin1String("0.")))
        ranks = ProcessSet(sent.path.mid(2).toInt());
    if (sent.name == QLatin1String("get array definition")) {
        send(definitionReply(sent));
    } else if (sent.name == QLatin1String("get type") && failingCommands.contains(sent.name)
               && failingRanks.contains(ranks.first())) {
        send(errorReply(sent, ranks.first()));
    } else if (sent.name == QLatin1String("get type")) {
        send(QStringLiteral("<response name=\"whatis\" command=\"get type\" uid=\"%1\" nodes=\"%2\"><parameter name=\"type\" "
                            "type=\"QString\">%3</parameter></response>")
                 .arg(sent.uid)
                 .arg(ranks.first())
                 .arg(typeName.toHtmlEscaped()));
    } else if (sent.name == QLatin1String("evaluate array expression")
               || sent.name == QLatin1String("evaluate array expression statistics")) {
        const bool statistics = sent.name.endsWith(QLatin1String("statistics"));
        int position = 0;
        for (int rank : ranks) {
            if (failingCommands.contains(sent.name) && failingRanks.contains(rank))
                send(errorReply(sent, rank));
            else
                send(statistics ? statisticsReply(sent, rank, position) : arrayReply(sent, rank, position));
            ++position;
        }
    }
}

QString SyntheticArrayBackend::errorReply(const SentText &sent, int rank)
{
    return QStringLiteral("<response name=\"exception\" command=\"%1\" uid=\"%2\" nodes=\"%3\" target=\"debugger\">"
                          "<parameter name=\"messages\" type=\"QStringList\"><item index=\"0\" type=\"QString\">"
                          "Cannot access memory at address 0x0</item></parameter>"
                          "<parameter name=\"trace\" type=\"QString\">5003</parameter>"
                          "<parameter name=\"source\" type=\"QString\">debugger</parameter></response>")
        .arg(sent.name.toHtmlEscaped())
        .arg(sent.uid)
        .arg(rank);
}

QString SyntheticArrayBackend::definitionReply(const SentText &sent) const
{
    return QStringLiteral("<response name=\"array definition\" command=\"get array definition\" uid=\"%1\" nodes=\"%2\" dimensions=\"3\" depth=\"1\" "
                          "base_type=\"int\" array_type=\"C\" valid=\"1\"><dimensions>"
                          "<dimension lb=\"0\" ub=\"*\" distributed=\"yes\"/>"
                          "<dimension lb=\"0\" ub=\"%3\"/><dimension lb=\"0\" ub=\"%4\"/></dimensions></response>")
        .arg(sent.uid)
        .arg(sent.nodes.isEmpty() ? sent.path.mid(2) : sent.nodes)
        .arg(localRows - 1)
        .arg(columns - 1);
}

QString SyntheticArrayBackend::arrayReply(const SentText &sent, int rank, int position) const
{
    const QHash<QString, QString> p = ScriptedLSystem2Impl::parametersOf(sent.text);
    const ArrayExpression e = requestOf(sent.text);
    const SyntheticFilter filter(p.value(QStringLiteral("filter")));
    const bool binary = syntheticFlag(p, QStringLiteral("binary"));
    const bool asDouble = syntheticFlag(p, QStringLiteral("convert to double"));
    const auto runText = [&](const QList<double> &values) {
        if (binary)
            return syntheticBinary(values, asDouble, bigEndian);
        QStringList texts;
        for (double v : values)
            texts << syntheticNumberText(v);
        return texts.join(QLatin1Char(','));
    };
    QString header = QStringLiteral("<response name=\"array\" command=\"evaluate array expression\" uid=\"%1\" "
                                    "nodes=\"%2\" zcolumnmajor=\"no\"")
                         .arg(sent.uid)
                         .arg(rank);
    QString body;
    if (!e.axes().isEmpty()) {
        // Table coordinates: row-wise segments of this rank's cells.
        QVector<qint64> origin = syntheticNumbers(p.value(QStringLiteral("yorigin")));
        QVector<qint64> extents = syntheticNumbers(p.value(QStringLiteral("yextents")));
        if (origin.isEmpty()) {
            qint64 rows = 1, cols = 1;
            for (int k = 0; k < e.dimensionCount(); ++k) {
                if (e.axis(k) == 0)
                    rows *= e.extent(k);
                else if (e.axis(k) == 1)
                    cols *= e.extent(k);
            }
            origin = {0, 0};
            extents = {rows, cols};
        }
        header += QStringLiteral(" origin=\"%1\" extents=\"%2\"").arg(syntheticJoin(origin), syntheticJoin(extents));
        if (p.contains(QStringLiteral("zmaxexprsindep")))
            header += QStringLiteral(" evaluatedmins=\"%1\" evaluatedmaxs=\"%2\"")
                          .arg(syntheticJoin(e.zMins()), syntheticJoin(e.zMaxs()));
        ProcessSet visibleRows, visibleColumns;
        for (qint64 row = origin.at(0); row < origin.at(0) + extents.at(0); ++row) {
            qint64 start = -1;
            QList<double> values;
            const auto flush = [&](qint64 end) {
                if (start >= 0 && !values.isEmpty())
                    body += QStringLiteral("<block from=\"%1,%2\" to=\"%1,%3\" rank=\"%4\"><e s=\"%1,%2\" e=\"%1,%3\">%5</e></block>")
                                .arg(row)
                                .arg(start)
                                .arg(end)
                                .arg(rank)
                                .arg(runText(values));
                start = -1;
                values.clear();
            };
            for (qint64 col = origin.at(1); col < origin.at(1) + extents.at(1); ++col) {
                double v = 0;
                const QVector<qint64> subscripts = e.axisPositionsToIndex(QVector<qint64>{row, col});
                const bool mine = syntheticElement(e, subscripts, position, localRows, &v);
                if (!mine || !filter.passes(v)) {
                    flush(col - 1);
                    continue;
                }
                if (start < 0)
                    start = col;
                values << v;
                visibleRows.add(int(row));
                visibleColumns.add(int(col));
            }
            flush(origin.at(1) + extents.at(1) - 1);
        }
        if (filter.active || (body.isEmpty() && p.contains(QStringLiteral("zmaxexprsindep")))) {
            body.prepend(QStringLiteral("<visible index=\"0\">%1</visible><visible index=\"1\">%2</visible>")
                             .arg(visibleRows.toString(), visibleColumns.toString()));
        }
    } else {
        // By subscripts: one block of this rank's elements.
        QVector<qint64> from, to;
        QList<double> values;
        syntheticEachSubscript(e, [&](const QVector<qint64> &subscripts) {
            double v = 0;
            if (!syntheticElement(e, subscripts, position, localRows, &v) || !filter.passes(v))
                return;
            if (from.isEmpty()) {
                from = subscripts;
                to = subscripts;
            }
            for (int k = 0; k < subscripts.size(); ++k)
                to[k] = qMax(to.at(k), subscripts.at(k));
            values << v;
        });
        if (!values.isEmpty())
            body = QStringLiteral("<block from=\"%1\" to=\"%2\" rank=\"%3\"><e s=\"%1\" e=\"%2\">%4</e></block>")
                       .arg(syntheticJoin(from), syntheticJoin(to))
                       .arg(rank)
                       .arg(runText(values));
    }
    return header + QLatin1Char('>') + body + QStringLiteral("</response>");
}

QString SyntheticArrayBackend::statisticsReply(const SentText &sent, int rank, int position) const
{
    const QHash<QString, QString> p = ScriptedLSystem2Impl::parametersOf(sent.text);
    const ArrayExpression e = requestOf(sent.text);
    const SyntheticFilter filter(p.value(QStringLiteral("filter")));
    qint64 count = 0, filtered = 0, below = 0, zero = 0, above = 0;
    double min = 0, max = 0, total = 0, squares = 0;
    syntheticEachSubscript(e, [&](const QVector<qint64> &subscripts) {
        double v = 0;
        if (!syntheticElement(e, subscripts, position, localRows, &v))
            return;
        ++count;
        if (!filter.passes(v)) {
            ++filtered;
            return;
        }
        if (count - filtered == 1)
            min = max = v;
        min = qMin(min, v);
        max = qMax(max, v);
        total += v;
        squares += v * v;
        (v < 0 ? below : v == 0 ? zero : above) += 1;
    });
    const qint64 numerical = count - filtered;
    return QStringLiteral("<response name=\"statistics\" command=\"evaluate array expression statistics\" uid=\"%1\" "
                          "nodes=\"%2\"><count>%3</count><filtered>%4</filtered><numerical>%5</numerical>"
                          "<min>%6</min><max>%7</max><total>%8</total><squares>%9</squares>"
                          "<lessthanzero>%10</lessthanzero><equalzero>%11</equalzero>"
                          "<greatherthanzero>%12</greatherthanzero></response>")
        .arg(sent.uid)
        .arg(rank)
        .arg(count)
        .arg(filtered)
        .arg(numerical)
        .arg(syntheticNumberText(numerical ? min : std::numeric_limits<double>::infinity()))
        .arg(syntheticNumberText(numerical ? max : -std::numeric_limits<double>::infinity()))
        .arg(syntheticNumberText(total))
        .arg(syntheticNumberText(squares))
        .arg(below)
        .arg(zero)
        .arg(above);
}
