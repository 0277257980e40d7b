#pragma once

#include <QDataStream>

// Stream helpers shared by the value types: an enumeration or integer code
// travels as a signed 64-bit integer and is narrowed to 32 bits when read.
inline void writeCode(QDataStream &stream, qint64 code) { stream << code; }
inline int readCode(QDataStream &stream)
{
    qint64 code = 0;
    stream >> code;
    return int(code);
}
