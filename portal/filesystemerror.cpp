#include "portal/filesystemerror.h"

#include "common/wirestream.h"
#include "portal/streamcodes.h"

namespace {

// A code from outside: one that is not one of the codes is another error.
FileSystemError::Code codeOf(int code)
{
    switch (code) {
    case FileSystemError::NoError:
    case FileSystemError::NotFound:
    case FileSystemError::OpenFailed:
    case FileSystemError::AlreadyExists:
    case FileSystemError::DirectoryNotFound:
    case FileSystemError::NoResult:
    case FileSystemError::WriteFailed:
    case FileSystemError::RenameFailed:
    case FileSystemError::OtherError:
        return FileSystemError::Code(code);
    default:
        return FileSystemError::OtherError;
    }
}

} // namespace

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
        error.code = codeOf(code);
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
