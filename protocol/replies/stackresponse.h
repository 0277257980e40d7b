#pragma once

// The call stack of one thread, or of one range of GPU threads: the frames
// (index 0 innermost), one display line per frame and the frame the user is
// looking at.
//
// Backend form: <response name="stack" frame="N"> holding a parameter
// "lines" (type "QStringList", one "item" per line) and one nested
// <response name="position" .../> per frame. The same body sits inside a GPU
// range's "stack" element. The stack owns its frames. Stacks of several
// processes are never merged.

#include "common/position.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/response.h"

#include <QList>
#include <QStringList>
#include <QVector>

class StackResponse : public Response
{
public:
    StackResponse();
    // Copies the frames too.
    StackResponse(const StackResponse &other);
    StackResponse &operator=(const StackResponse &) = delete;
    ~StackResponse() override;

    // Appends a display line and a frame, which the stack then owns.
    void addFrame(const QString &line, PositionResponse *frame);
    void setCurrentFrame(int index) { m_currentFrame = index; }
    int currentFrame() const { return m_currentFrame; }
    // Innermost first; the stack keeps ownership.
    const QVector<PositionResponse *> &frameVector() const { return m_frames; }
    const QStringList &lines() const { return m_lines; }

    // The positions of the frames from the outermost one down to the
    // current frame, outermost first.
    QList<Position> positionsToCurrentFrame() const;
    // Whether the stack passes through `path` (outermost position first).
    // On success *depth (when given) is the index, from the innermost frame,
    // of the frame facing the path's last position.
    bool matchesPositions(const QList<Position> &path, bool exact, int *depth = nullptr) const;

    // Takes position replies as frames; any other child is freed.
    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override;
    // Reads "frame" of the reply's own element only.
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    void readListItem(const QString &name, const QString &value) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool fromDocument(QDomElement element) override;

    // The position value a frame is compared and handed on as.
    static Position framePosition(const PositionResponse &frame);

private:
    void deleteFrames();

    QVector<PositionResponse *> m_frames;
    QStringList m_lines;
    int m_currentFrame = 0;
};
