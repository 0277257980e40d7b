/*
 * Holds a call stack, reads and writes its XML forms and compares it with a path of positions.
 * Frames arrive through addFrame, nestedResponse or fromDocument and are deleted by the stack. For
 * comparison, framePosition turns each frame into a plain position. Frames run from the innermost
 * outward while paths run from the outermost inward, so the index arithmetic here keeps reversing
 * one against the other.
 */
#include "protocol/replies/stackresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomElement>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("stack", StackResponse)

namespace {

// Same location, and equal addresses when both are known.
bool samePlace(const Position &a, const Position &b)
{
    // Address 0 stands for "unknown", which is what framePosition gives a frame without an
    // address.
    return a.equalIgnoringAddress(b) && (a.address == 0 || b.address == 0 || a.address == b.address);
}

// The innermost position of a path is matched by function name when it has
// one.
bool innermostPlace(const Position &p, const Position &q)
{
    // Line and address are left out here, so a thread that has moved on within the same function
    // still matches.
    if (!p.function.isEmpty())
        return p.function == q.function;
    return samePlace(p, q);
}

} // namespace

StackResponse::StackResponse()
    : Response(QStringLiteral("stack"))
{
}

StackResponse::StackResponse(const StackResponse &other)
    : Response(other), m_lines(other.m_lines), m_currentFrame(other.m_currentFrame)
{
    // Each copy needs frames of its own, because both destructors delete what they hold.
    m_frames.reserve(other.m_frames.size());
    for (const PositionResponse *frame : other.m_frames)
        m_frames.append(new PositionResponse(*frame));
}

StackResponse::~StackResponse()
{
    deleteFrames();
}

void StackResponse::deleteFrames()
{
    qDeleteAll(m_frames);
    m_frames.clear();
}

void StackResponse::addFrame(const QString &line, PositionResponse *frame)
{
    m_lines.append(line);
    m_frames.append(frame);
}

Position StackResponse::framePosition(const PositionResponse &frame)
{
    // Maps the frame's "no address" value of -1 to the 0 that samePlace takes as unknown.
    const quint64 address = frame.address() == -1 ? 0 : quint64(frame.address());
    return Position(frame.function(), frame.file(), frame.line(), -1, address);
}

QList<Position> StackResponse::positionsToCurrentFrame() const
{
    QList<Position> positions;
    // A negative current frame counts as 0 and gives the whole stack. With 4 frames and current
    // frame 1, the list holds frames 3, 2 and 1; a current frame past the end gives an empty list.
    const int lowest = qMax(m_currentFrame, 0);
    for (int i = m_frames.size() - 1; i >= lowest; --i)
        positions.append(framePosition(*m_frames.at(i)));
    return positions;
}

// Tries the whole path from the outermost frame first. Unless exact is set, it then looks for the
// path's tail anywhere in the stack. *depth is written only on success.
bool StackResponse::matchesPositions(const QList<Position> &path, bool exact, int *depth) const
{
    const int n = path.size();
    const int m = m_frames.size();
    // An empty path names no frame to stand on.
    if (n == 0 || n > m)
        return false;

    QVector<Position> frames;
    frames.reserve(m);
    for (const PositionResponse *frame : m_frames)
        frames.append(framePosition(*frame));

    // Anchored at the outermost frame.
    bool matched = true;
    // Path entry i faces frame m - 1 - i. With 5 frames and a path of 3, entry 0 faces frame 4 and
    // entry 2 faces frame 2, so the depth is 5 - 3 = 2. Starting at the innermost entry finds the
    // likeliest difference early.
    for (int i = n - 1; i >= 0; --i) {
        const Position &p = path.at(i);
        const Position &q = frames.at(m - 1 - i);
        const bool same = (i == n - 1 && !exact) ? innermostPlace(p, q) : samePlace(p, q);
        if (!same) {
            matched = false;
            break;
        }
    }
    if (matched) {
        if (depth)
            *depth = m - n;
        return true;
    }
    if (exact)
        return false;

    // The tail of the path from the first position like its last one, slid
    // from the innermost frame outward.
    const Position &last = path.at(n - 1);
    // For a recursive path the tail takes in the repeated calls: in main, f, f, f the first entry
    // like the last is 1, so the tail is 3 long. Without a repeat, the tail is the last entry
    // alone.
    int k = n - 1;
    for (int i = 0; i < n - 1; ++i) {
        const Position &p = path.at(i);
        const bool like = last.function.isEmpty() ? samePlace(p, last) : p.function == last.function;
        if (like) {
            k = i;
            break;
        }
    }
    const int s = n - k;
    // b counts the frames outside the tail. With 5 frames and a tail of 2, b = 3 compares frames 1
    // and 0, and b = 0 compares frames 4 and 3, giving depth 5 - 0 - 2 = 3. The match nearest the
    // innermost frame wins. Since s <= n <= m, b starts at 0 or above.
    for (int b = m - s; b >= 0; --b) {
        bool all = true;
        for (int j = n - 1; j >= k; --j) {
            const Position &p = path.at(j);
            const Position &q = frames.at(m - 1 - b - (j - k));
            const bool same = j == n - 1 ? innermostPlace(p, q) : samePlace(p, q);
            if (!same) {
                all = false;
                break;
            }
        }
        if (all) {
            if (depth)
                *depth = m - b - s;
            return true;
        }
    }
    return false;
}

void StackResponse::nestedResponse(const QString &, std::unique_ptr<Response> child)
{
    // The type is tested before release, so ownership moves only for a position; otherwise the
    // unique_ptr still frees the child.
    if (dynamic_cast<PositionResponse *>(child.get()))
        m_frames.append(static_cast<PositionResponse *>(child.release()));
}

void StackResponse::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("response"))
        return;
    // A missing or malformed number gives frame 0 here, whereas fromDocument fails on it.
    m_currentFrame = attributes.value(QLatin1String("frame")).toInt(nullptr, 10);
}

void StackResponse::readListItem(const QString &, const QString &value)
{
    m_lines.append(value);
}

void StackResponse::writeBody(QXmlStreamWriter &writer) const
{
    // The attribute has to come before any child element, while the caller's start tag is still
    // open.
    writer.writeAttribute(QStringLiteral("frame"), QString::number(m_currentFrame));
    writer.writeStartElement(QStringLiteral("parameter"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("lines"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("QStringList"));
    for (const QString &line : m_lines)
        writer.writeTextElement(QStringLiteral("item"), line);
    writer.writeEndElement();
    for (const PositionResponse *frame : m_frames) {
        writer.writeStartElement(QStringLiteral("response"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("position"));
        frame->writeBody(writer);
        writer.writeEndElement();
    }
}

// After the name check the old content is gone, so a false return can leave a partly read stack
// behind.
bool StackResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response") || element.attribute(QStringLiteral("name")) != name())
        return false;

    bool frameOk = false;
    m_currentFrame = element.attribute(QStringLiteral("frame")).toInt(&frameOk, 10);
    // Frames and lines are read afresh together, so that one line per frame
    // holds for a stack read twice.
    deleteFrames();
    m_lines.clear();

    bool linesFound = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("parameter")
            && child.attribute(QStringLiteral("name")) == QLatin1String("lines")
            && child.attribute(QStringLiteral("type")) == QLatin1String("QStringList")) {
            for (QDomElement item = child.firstChildElement(QStringLiteral("item")); !item.isNull();
                 item = item.nextSiblingElement(QStringLiteral("item")))
                m_lines.append(item.text());
            linesFound = true;
        } else if (child.tagName() == QLatin1String("response")
                   && child.attribute(QStringLiteral("name")) == QLatin1String("position")) {
            auto *frame = new PositionResponse;
            frame->fromDomElement(child);
            // A frame that is still empty after reading fails the whole stack. It is not in
            // m_frames yet, so it has to be deleted here.
            if (frame->isEmpty()) {
                delete frame;
                return false;
            }
            m_frames.append(frame);
        }
    }
    // Three lines with two positions are refused. A stack without frames passes only if its
    // "lines" parameter is present.
    return frameOk && linesFound && m_lines.size() == m_frames.size();
}
