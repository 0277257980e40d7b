#pragma once

// One memory-error suppression: errors reported at this stack frame (its
// 0-based index in the process's stack) of this source position are ignored
// by the backend's memory debugger. The memory-debugging settings keep a
// list of them and send it as texts "frame,function,file,line" (or
// "frame,function" without a file).

#include "common/position.h"

#include <QList>
#include <QStringList>

class Suppression
{
public:
    // Frame -1 (a null record) and an empty position.
    Suppression() = default;
    Suppression(int frame, const Position &position);

    int frame() const { return m_frame; }
    const Position &position() const { return m_position; }
    bool isNull() const { return m_frame == -1; }

    // Frame, function name, file and line equal; column and address are
    // not compared.
    bool operator==(const Suppression &other) const;
    bool operator!=(const Suppression &other) const { return !(*this == other); }

    // The text sent to the backend; nothing in it is quoted.
    QString toText() const;

private:
    int m_frame = -1;
    Position m_position;
};

QStringList suppressionsToTexts(const QList<Suppression> &suppressions);
