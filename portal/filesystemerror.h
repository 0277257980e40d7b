#pragma once

// Results of file operations carried across a portal: what the operation
// came to (FileSystemError) and, for a successful read or temporary-file
// creation, its data (FileOperation).

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QVariant>

class FileSystemError
{
public:
    // Distinct powers of two; an operation reports exactly one of them.
    enum Code : qint32 {
        NoError = 0,
        NotFound = 1,
        OpenFailed = 2,
        AlreadyExists = 4,
        DirectoryNotFound = 8,
        NoResult = 16,
        WriteFailed = 32,
        RenameFailed = 64,
        OtherError = 0x8000
    };

    FileSystemError() = default;
    FileSystemError(Code code, const QString &message) : code(code), message(message) {}

    bool isError() const { return code != NoError; }

    bool operator==(const FileSystemError &other) const { return code == other.code && message == other.message; }
    bool operator!=(const FileSystemError &other) const { return !(*this == other); }

    Code code = NoError;
    QString message;
};

class FileOperation
{
public:
    FileOperation() = default;
    explicit FileOperation(const QVariant &data) : data(data) {}
    FileOperation(const FileSystemError &error, const QVariant &data) : error(error), data(data) {}

    bool operator==(const FileOperation &other) const { return error == other.error && data == other.data; }
    bool operator!=(const FileOperation &other) const { return !(*this == other); }

    FileSystemError error;
    QVariant data;
};

// The code as a signed 64-bit integer, then the message. Reading narrows the
// code to 32 bits; a code that is none of the codes reads as OtherError. A
// stream that fails leaves the value unchanged.
QDataStream &operator<<(QDataStream &stream, const FileSystemError &error);
QDataStream &operator>>(QDataStream &stream, FileSystemError &error);
// The error's form, then the data as a QVariant.
QDataStream &operator<<(QDataStream &stream, const FileOperation &operation);
QDataStream &operator>>(QDataStream &stream, FileOperation &operation);

Q_DECLARE_METATYPE(FileSystemError)
Q_DECLARE_METATYPE(FileOperation)
