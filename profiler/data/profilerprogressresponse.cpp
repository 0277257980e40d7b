/*
 * Turns the state of one sampling process into counters that can be added up, carries them as XML
 * attributes and folds the replies of several processes into one. The constructor taking a kind
 * sets the counters of a single process, and mergeTyped() adds another reply's counters to this
 * one. writeBody() and readXml() share the same attribute names, so a merged reply travels in the
 * same form as a single one.
 */
#include "profiler/data/profilerprogressresponse.h"

#include "common/replyvocabulary.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <type_traits>

namespace {

namespace ProgressNames = ProfilerNames::ProfilerProgress;

// Plain addition that wraps like the machine's instead of overflowing.
template <typename T>
T wrappingSum(T a, T b)
{
    using Unsigned = std::make_unsigned_t<T>;
    // Signed overflow is undefined behaviour, so the addition is done in the unsigned type and
    // converted back: for qint32, 2147483647 + 1 gives -2147483648.
    return T(Unsigned(a) + Unsigned(b));
}

} // namespace

ProfilerProgressResponse::ProfilerProgressResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_progress_response"))
{
}

ProfilerProgressResponse::ProfilerProgressResponse(int kind, int progress, qint16 sysMemUsage)
    : ProfilerProgressResponse()
{
    // Stored before the kind is looked at, so an unknown kind still carries its progress.
    m_progress = progress;
    switch (kind) {
    case 0:
        m_stopped = 1;
        break;
    case 1:
        // A loading process is counted in both totals: merging a reply of kind 0 with one of kind
        // 1 gives stopped 2 and loading 1.
        m_loading = 1;
        m_stopped = 1;
        break;
    case 2:
        m_analysing = 1;
        break;
    case 3:
        // The other kinds drop the argument and leave 0, which cannot displace a positive figure
        // when replies are merged.
        m_sysMemUsage = sysMemUsage;
        break;
    case 4:
        m_finished = 1;
        break;
    default:
        break;
    }
}

ProfilerProgressResponse::~ProfilerProgressResponse() = default;

bool ProfilerProgressResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    Q_UNUSED(errorText);
    // Only the attributes are taken; the reader stays on the start element.
    const QXmlStreamAttributes attributes = reader.attributes();
    m_loading = attributes.value(ProgressNames::loading).toInt();
    m_stopped = attributes.value(ProgressNames::stopped).toInt();
    m_analysing = attributes.value(ProgressNames::analysing).toInt();
    m_finished = attributes.value(ProgressNames::finished).toInt();
    m_progress = attributes.value(ProgressNames::progress).toLongLong();
    // Text outside the 16-bit range also reads as 0, so "40000" gives 0.
    m_sysMemUsage = attributes.value(ProgressNames::sysMemUsage).toShort();
    return true;
}

void ProfilerProgressResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(ProgressNames::loading, QString::number(m_loading));
    writer.writeAttribute(ProgressNames::stopped, QString::number(m_stopped));
    writer.writeAttribute(ProgressNames::analysing, QString::number(m_analysing));
    writer.writeAttribute(ProgressNames::finished, QString::number(m_finished));
    writer.writeAttribute(ProgressNames::progress, QString::number(m_progress));
    writer.writeAttribute(ProgressNames::sysMemUsage, QString::number(m_sysMemUsage));
}

bool ProfilerProgressResponse::mergeTyped(const Command *command, ProfilerProgressResponse *other)
{
    Q_UNUSED(command);
    m_loading = wrappingSum(m_loading, other->m_loading);
    m_stopped = wrappingSum(m_stopped, other->m_stopped);
    m_analysing = wrappingSum(m_analysing, other->m_analysing);
    m_finished = wrappingSum(m_finished, other->m_finished);
    m_progress = wrappingSum(m_progress, other->m_progress);
    // The memory figure is a level and not an amount, so the highest one is kept: 40 and 70 merge
    // to 70, not 110.
    m_sysMemUsage = std::max(m_sysMemUsage, other->m_sysMemUsage);
    return true;
}
