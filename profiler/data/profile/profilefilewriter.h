#pragma once

// Writing a profile file: the profile's XML document compressed with gzip
// as it is written. A file of this machine receives the compressed pieces
// as they are made, in a temporary file that replaces the old one once it
// is whole; a file on the far side of a remote portal gets the compressed
// bytes in one call, which replaces it the same way. The document is never
// held whole. Failures are shown to the user in one warning box over the
// main window.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <functional>

class ProfilerData;
class QIODevice;
class QXmlStreamWriter;

class ProfileFileWriter
{
    Q_DECLARE_TR_FUNCTIONS(ProfilerData)

public:
    // How a failure reaches the user: by default a modal warning box with
    // the tool's name as its title over the main window.
    using WarningPresenter = std::function<void(const QString &text)>;

    // The whole document, not compressed; it records this program's build
    // in "orq_build_info".
    static QByteArray document(const ProfilerData &profile);

    // The document compressed and written to `file`, whole or not at all;
    // false after the failure was shown.
    static bool save(const ProfilerData &profile, const QString &file);
    // Writes the bytes through the active portal; false after the failure
    // was shown.
    static bool writeBytes(const QString &path, const QByteArray &bytes);

    // Replaces the warning box (an empty presenter restores it), for
    // callers that answer failures themselves, such as tests.
    static void setWarningPresenter(const WarningPresenter &presenter);
    static void showWarning(const QString &text);

private:
    static void writeDocument(QIODevice &device, const ProfilerData &profile);
    // The document through the compressor into `target`; false when a
    // write to the target failed or, with `reason` set, the compression.
    static bool writeCompressed(QIODevice &target, const ProfilerData &profile, QString *reason);
    static bool reportWrite(int code, QString error, const QString &path);
    static void writeProfileAttributes(QXmlStreamWriter &writer, const ProfilerData &profile);
    static void writeHeaderElements(QXmlStreamWriter &writer, const ProfilerData &profile);
    static void writeSamplesAndFiles(QXmlStreamWriter &writer, const ProfilerData &profile);
    static void writeTables(QXmlStreamWriter &writer, const ProfilerData &profile);
};
