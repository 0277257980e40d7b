/*
 * Holds one slice of array values and moves it between XML and memory, then joins the slices of
 * several processes into one window. Reading fills the window, the visible index sets and the
 * blocks in the order in which writeBody() puts them out, and that order matters because visible
 * sets are accepted only ahead of the blocks. Merging unites the visible sets, cuts them to the
 * window and then uses them to decide which blocks stay. The lowest and highest indices are worked
 * out from the same sets, or from the block corners when there is no window.
 */
#include "protocol/replies/arrayresponse.h"

#include "protocol/replies/arraydefinition.h"
#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>
#include <memory>

KYR_REGISTER_RESPONSE("array", ArrayResponse)

ArrayResponse::ArrayResponse()
    : Response(QStringLiteral("array"))
{
}

ArrayResponse::~ArrayResponse() = default;

void ArrayResponse::setWindow(const IndexVector &origin, const IndexVector &extents)
{
    m_origin = origin;
    m_extents = extents;
}

void ArrayResponse::setVisible(int dimension, const ProcessSet &indices)
{
    if (dimension < 0)
        return;
    // Dimensions skipped over get empty sets: setting dimension 2 on an empty list leaves 0 and 1
    // empty. A set stored earlier for the same dimension is replaced.
    if (m_visible.size() <= dimension)
        m_visible.resize(dimension + 1);
    m_visible[dimension] = indices;
}

void ArrayResponse::setEvaluatedRange(const BoundVector &mins, const BoundVector &maxs)
{
    m_evaluatedMins = mins;
    m_evaluatedMaxs = maxs;
}

// These bounds are kept in memory only: readXml() does not fill them and writeBody() does not
// write them.
void ArrayResponse::setBounds(const BoundVector &lower, const BoundVector &upper)
{
    m_lowerBounds = lower;
    m_upperBounds = upper;
}

bool ArrayResponse::usesStreamReader() const
{
    return true;
}

// The reader must still stand on the response's start tag, since its attributes are gone after the
// next token. A missing list leaves the member as it was, while a missing "zcolumnmajor" sets the
// flag to false.
void ArrayResponse::readHeaderFrom(const QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    auto present = [&](const char *name) { return attributes.hasAttribute(QLatin1String(name)); };
    auto text = [&](const char *name) { return attributes.value(QLatin1String(name)).toString(); };
    if (present("origin"))
        m_origin = numberListFromString<IndexVector>(text("origin"));
    if (present("extents"))
        m_extents = numberListFromString<IndexVector>(text("extents"));
    if (present("evaluatedmins"))
        m_evaluatedMins = numberListFromString<BoundVector>(text("evaluatedmins"));
    if (present("evaluatedmaxs"))
        m_evaluatedMaxs = numberListFromString<BoundVector>(text("evaluatedmaxs"));
    m_zColumnMajor = text("zcolumnmajor") == QLatin1String("yes");
}

// Leaves the reader in one of two places: a blank run returns while still on the start tag,
// whereas a value run is read through its end tag. readXml() balances its depth count on this
// difference.
ArrayRun ArrayResponse::readRun(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const IndexVector start = numberListFromString<IndexVector>(attributes.value(QLatin1String("s")).toString());
    const IndexVector end = numberListFromString<IndexVector>(attributes.value(QLatin1String("e")).toString());
    const bool columnOrder = attributes.hasAttribute(QLatin1String("m"));
    if (attributes.hasAttribute(QLatin1String("b"))) {
        const int blanks = attributes.value(QLatin1String("b")).toInt(nullptr, 10);
        return ArrayRun(start, end, blanks, columnOrder);
    }
    // Only the presence of "d" and "q" counts; their values are not looked at.
    const bool commaSpace = attributes.hasAttribute(QLatin1String("d"));
    const bool quoted = attributes.hasAttribute(QLatin1String("q"));
    QString text = reader.readElementText();
    // An element without text holds one empty value.
    if (text.isNull())
        text = QLatin1String("");
    const ArrayValues values(text, commaSpace, quoted);
    return ArrayRun(start, end, values, columnOrder);
}

bool ArrayResponse::readXml(QXmlStreamReader &reader, QString *)
{
    readHeaderFrom(reader);
    bool visiblePhase = true;
    std::unique_ptr<ArrayBlock> block;
    // Runs are added to the open block, so it can be stored only once it is complete: when the
    // next block starts or after the loop.
    auto finishBlock = [&]() {
        if (block)
            m_blocks.append(*block);
        block.reset();
    };
    // Counts the elements open below the response, whose own start tag was read before. For a
    // block with one blank run it goes 1, 2, then back to 1 and 0, and the next end tag, met at 0,
    // is the response's.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0)
                break;  // the end of the response element
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (visiblePhase && name == QLatin1String("visible")) {
            const int index = reader.attributes().value(QLatin1String("index")).toInt(nullptr, 10);
            const QString indices = reader.readElementText();
            // A dimension number from the wire sizes the list: one beyond
            // any array's dimensions is passed over.
            if (index < qMax(ArrayDefinition::MaxDimensions, m_origin.size()))
                setVisible(index, ProcessSet(indices));
            continue;  // the element text was read up to its end tag
        }
        // The first element of another kind ends the visible sets for good; a later "visible"
        // falls through to the branch that stops reading.
        visiblePhase = false;
        if (name == QLatin1String("block")) {
            finishBlock();
            const QXmlStreamAttributes attributes = reader.attributes();
            block = std::make_unique<ArrayBlock>(
                attributes.value(QLatin1String("rank")).toInt(nullptr, 10),
                numberListFromString<IndexVector>(attributes.value(QLatin1String("from")).toString()),
                numberListFromString<IndexVector>(attributes.value(QLatin1String("to")).toString()));
            ++depth;
        } else if (name == QLatin1String("e") && block) {
            // Must be asked before readRun(), which for a value run moves the reader off the start
            // tag and its attributes.
            const bool blank = reader.attributes().hasAttribute(QLatin1String("b"));
            block->addRun(readRun(reader));
            if (blank)
                ++depth;  // its end tag is still to come
        } else {
            // An unknown element, or a run ahead of the first block, ends the reading; blocks
            // gathered so far are kept.
            break;
        }
    }
    finishBlock();
    return true;
}

namespace {

void writeRun(QXmlStreamWriter &writer, const ArrayRun &run)
{
    writer.writeStartElement(QStringLiteral("e"));
    writer.writeAttribute(QStringLiteral("s"), numberListToString(run.start()));
    writer.writeAttribute(QStringLiteral("e"), numberListToString(run.end()));
    // A blank run is written as a count without text, and the "b" attribute is what tells
    // readRun() which kind it has.
    if (run.blankCount() > 0) {
        writer.writeAttribute(QStringLiteral("b"), QString::number(run.blankCount()));
    } else {
        const ArrayValues &values = run.values();
        if (values.quoted())
            writer.writeAttribute(QStringLiteral("q"), QStringLiteral("\""));
        if (values.commaSpace())
            writer.writeAttribute(QStringLiteral("d"), QStringLiteral(", "));
        if (run.columnOrder())
            writer.writeAttribute(QStringLiteral("m"), QStringLiteral("c"));
        // The text has to follow the attributes, as the stream writer adds attributes only while
        // the start tag is open.
        writer.writeCharacters(values.packedText());
    }
    writer.writeEndElement();
}

void writeBlock(QXmlStreamWriter &writer, const ArrayBlock &block)
{
    writer.writeStartElement(QStringLiteral("block"));
    writer.writeAttribute(QStringLiteral("from"), numberListToString(block.from()));
    writer.writeAttribute(QStringLiteral("to"), numberListToString(block.to()));
    writer.writeAttribute(QStringLiteral("rank"), QString::number(block.rank()));
    for (const ArrayRun &run : block.runs())
        writeRun(writer, run);
    writer.writeEndElement();
}

} // namespace

// The caller must have opened the response element and written nothing inside it yet, because the
// window is written as attributes of that element.
void ArrayResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.setAutoFormatting(false);
    if (!m_origin.isEmpty())
        writer.writeAttribute(QStringLiteral("origin"), numberListToString(m_origin));
    if (!m_extents.isEmpty())
        writer.writeAttribute(QStringLiteral("extents"), numberListToString(m_extents));
    if (!m_evaluatedMins.isEmpty())
        writer.writeAttribute(QStringLiteral("evaluatedmins"), numberListToString(m_evaluatedMins));
    if (!m_evaluatedMaxs.isEmpty())
        writer.writeAttribute(QStringLiteral("evaluatedmaxs"), numberListToString(m_evaluatedMaxs));
    writer.writeAttribute(QStringLiteral("zcolumnmajor"), yesNo(m_zColumnMajor));
    // Empty sets are written as well, so the list regains its length when read.
    for (int i = 0; i < m_visible.size(); ++i) {
        writer.writeStartElement(QStringLiteral("visible"));
        writer.writeAttribute(QStringLiteral("index"), QString::number(i));
        writer.writeCharacters(m_visible.at(i).toString());
        writer.writeEndElement();
    }
    for (const ArrayBlock &block : m_blocks)
        writeBlock(writer, block);
}

// ------------------------------------------------------------ merging

namespace {

// The first `count` members of `set` at or above `from`.
ProcessSet firstArrayIndices(const ProcessSet &set, qint64 from, qint64 count)
{
    ProcessSet kept;
    for (auto range = set.rangesBegin(); range != set.rangesEnd() && count > 0; ++range) {
        // Ranges are half open. From 3 with a count of 4, the range 0 to 10 yields 3 to 7, that is
        // the members 3, 4, 5 and 6.
        const qint64 start = qMax<qint64>(range->first, from);
        if (start >= range->second)
            continue;
        // The sum cannot overflow, since cutToArrayWindow() calls this only when the set has more
        // than `count` members from here on.
        const qint64 end = qMin<qint64>(range->second, start + count);
        kept.addRange(int(start), int(end));
        count -= end - start;
    }
    return kept;
}

// The last `count` members of `set`.
ProcessSet lastArrayIndices(const ProcessSet &set, qint64 count)
{
    ProcessSet kept;
    // Walks back from the end. For members 0-2 and 8-9 and a count of 3 it takes 8-9 first and
    // then only 2.
    for (auto range = set.rangesEnd(); range != set.rangesBegin() && count > 0;) {
        --range;
        const qint64 start = qMax<qint64>(range->first, range->second - count);
        kept.addRange(int(start), range->second);
        count -= range->second - start;
    }
    return kept;
}

// Counts the members at or above `from` without building a set; a range that straddles `from`
// counts only in part.
qint64 arrayIndicesFrom(const ProcessSet &set, qint64 from)
{
    qint64 count = 0;
    for (auto range = set.rangesBegin(); range != set.rangesEnd(); ++range) {
        if (range->second > from)
            count += range->second - qMax<qint64>(range->first, from);
    }
    return count;
}

// The visible set cut to the window of one dimension.
ProcessSet cutToArrayWindow(const ProcessSet &set, quint64 origin, quint64 extent)
{
    // The sets hold int members, so an origin above the int range is lowered to its maximum before
    // comparing.
    const qint64 o = qint64(qMin<quint64>(origin, quint64(std::numeric_limits<int>::max())));
    const qint64 e = qint64(qMin<quint64>(extent, quint64(std::numeric_limits<qint64>::max())));
    // Three cases, shown with an extent of 4 and members 0-9. Origin 2 has 8 members from there
    // on, so the first four, 2-5, are kept. Origin 8 has only 2, so the window slides back to the
    // last four, 6-9. A set of four members or fewer is kept whole.
    if (arrayIndicesFrom(set, o) > e)
        return firstArrayIndices(set, o, e);
    if (set.count() > e)
        return lastArrayIndices(set, e);
    return set;
}

} // namespace

bool ArrayResponse::merge(const Command *, Response *otherResponse)
{
    auto *other = dynamic_cast<ArrayResponse *>(otherResponse);
    // Merging with itself is refused, as it would append the reply's own blocks a second time.
    if (!other || other == this)
        return false;
    if (other->hasNoData()) {
        mergeFrom(*other);
        return true;
    }
    // An empty reply takes over the other's window. Once both sides hold data, this reply's window
    // stays and the other's is ignored.
    if (hasNoData()) {
        mergeFrom(*other);
        m_blocks = other->m_blocks;
        m_origin = other->m_origin;
        m_extents = other->m_extents;
        m_visible = other->m_visible;
        m_zColumnMajor = other->m_zColumnMajor;
        return true;
    }
    // Tested before anything is changed, so a false result leaves this reply as it was.
    if (m_visible.isEmpty() || other->m_visible.isEmpty())
        return false;
    mergeFrom(*other);
    const int dimensions = m_origin.size();
    // Both sides must carry a set for every dimension of the window.
    if (m_visible.size() < dimensions)
        m_visible.resize(dimensions);
    // Unite first, then cut: with origin 0 and extent 4, own members 4-7 and the other's 0-3
    // become 0-7 and then 0-3, which pushes out blocks this reply already had. A dimension without
    // an extent counts as 0 and ends with an empty set.
    for (int i = 0; i < dimensions; ++i) {
        if (i < other->m_visible.size())
            m_visible[i].unite(other->m_visible.at(i));
        const quint64 extent = i < m_extents.size() ? m_extents.at(i) : 0;
        m_visible[i] = cutToArrayWindow(m_visible.at(i), m_origin.at(i), extent);
    }
    m_blocks.append(other->m_blocks);
    // A block stays if it overlaps the visible set in every dimension. It is kept whole, so it may
    // reach beyond the window.
    const auto outside = [&](const ArrayBlock &block) {
        for (int i = 0; i < dimensions; ++i) {
            if (i >= block.from().size() || i >= block.to().size())
                return true;
            const quint64 from = block.from().at(i);
            const quint64 to = block.to().at(i);
            if (from > to || from > quint64(std::numeric_limits<int>::max()))
                return true;
            // The block's end is inclusive and the range test's is exclusive, so 4 to 7 is tested
            // as 4 to 8. The limit of one below the int maximum keeps `last + 1` from overflowing.
            const int last = int(qMin<quint64>(to, quint64(std::numeric_limits<int>::max() - 1)));
            if (!m_visible.at(i).intersectsRange(int(from), last + 1))
                return true;
        }
        return false;
    };
    // Runs backwards so that a removal does not shift the blocks still to be tested.
    for (int i = m_blocks.size() - 1; i >= 0; --i) {
        if (outside(m_blocks.at(i)))
            m_blocks.removeAt(i);
    }
    return true;
}

IndexVector ArrayResponse::lowestIndices() const
{
    if (m_blocks.isEmpty())
        return IndexVector(m_origin.size(), 0);
    // Without a window the answer is the smallest start corner over the blocks, dimension by
    // dimension.
    if (m_origin.isEmpty()) {
        IndexVector lowest = m_blocks.first().from();
        for (const ArrayBlock &block : m_blocks) {
            for (int i = 0; i < lowest.size() && i < block.from().size(); ++i)
                lowest[i] = qMin(lowest.at(i), block.from().at(i));
        }
        return lowest;
    }
    IndexVector lowest(m_origin.size(), 0);
    for (int i = 0; i < m_origin.size(); ++i) {
        const ProcessSet visible = i < m_visible.size() ? m_visible.at(i) : ProcessSet();
        const quint64 extent = i < m_extents.size() ? m_extents.at(i) : 0;
        // Fewer visible indices than the extent means the window is not filled, so the range is
        // left open down to 0. With origin 8 and extent 4, members 8-9 give 0, while 6-9 fill the
        // window and give 6.
        if (quint64(visible.count()) < extent || visible.isEmpty())
            lowest[i] = 0;
        else
            lowest[i] = qMin(m_origin.at(i), quint64(qint64(visible.first())));
    }
    return lowest;
}

IndexVector ArrayResponse::highestIndices() const
{
    const quint64 none = std::numeric_limits<quint64>::max();
    if (m_blocks.isEmpty())
        return IndexVector(m_origin.size(), none);
    if (m_origin.isEmpty()) {
        // Starts at 0, the lowest unsigned value, so that the first block's corner replaces it.
        IndexVector highest(m_blocks.first().to().size(), 0);
        for (const ArrayBlock &block : m_blocks) {
            for (int i = 0; i < highest.size() && i < block.to().size(); ++i)
                highest[i] = qMax(highest.at(i), block.to().at(i));
        }
        return highest;
    }
    IndexVector highest(m_blocks.first().to().size(), none);
    for (int i = 0; i < highest.size(); ++i) {
        const ProcessSet visible = i < m_visible.size() ? m_visible.at(i) : ProcessSet();
        const quint64 extent = i < m_extents.size() ? m_extents.at(i) : 0;
        const quint64 origin = i < m_origin.size() ? m_origin.at(i) : 0;
        // A set starting below the origin was slid back because too few indices follow, so its
        // upper end is left open, as for an unfilled window. With extent 4, origin 8 and members
        // 6-9 give none, while origin 2 and members 2-5 give 5.
        if (visible.isEmpty() || quint64(visible.count()) < extent || quint64(qint64(visible.first())) < origin)
            highest[i] = none;
        else
            highest[i] = quint64(qint64(visible.last()));
    }
    return highest;
}
