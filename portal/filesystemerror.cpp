#include "portal/filesystemerror.h"

#include "common/wirestream.h"
#include "portal/streamcodes.h"

QDataStream &operator<<(QDataStream &stream, const FileSystemError &error)
{
    writeCode(stream, error.code);
    stream << error.message;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FileSystemError &error)
{
    const int code = readCode(stream);
    QString message;
    stream >> message;
    if (stream.status() == QDataStream::Ok) {
        error.code = FileSystemError::Code(code);
        error.message = message;
    }
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const FileOperation &operation)
{
    stream << operation.error << operation.data;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FileOperation &operation)
{
    FileSystemError error;
    QVariant data;
    stream >> error;
    Wire::read(stream, data);
    if (stream.status() == QDataStream::Ok) {
        operation.error = error;
        operation.data = data;
    }
    return stream;
}
