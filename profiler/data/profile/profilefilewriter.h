#pragma once

// Writing a profile file: the profile as one XML document built in memory,
// compressed with gzip and written in one call through the active portal
// (which replaces the file whole, through a temporary file, or leaves it).
// Failures are shown to the user in one warning box over the main window.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <functional>

class ProfilerData;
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

    // The document compressed and written to `file`; false after the
    // failure was shown.
    static bool save(const ProfilerData &profile, const QString &file);
    // Writes the bytes through the active portal; false after the failure
    // was shown.
    static bool writeBytes(const QString &path, const QByteArray &bytes);

    // Replaces the warning box (an empty presenter restores it), for
    // callers that answer failures themselves, such as tests.
    static void setWarningPresenter(const WarningPresenter &presenter);
    static void showWarning(const QString &text);

private:
    static void writeProfileAttributes(QXmlStreamWriter &writer, const ProfilerData &profile);
    static void writeHeaderElements(QXmlStreamWriter &writer, const ProfilerData &profile);
    static void writeSamplesAndFiles(QXmlStreamWriter &writer, const ProfilerData &profile);
    static void writeTables(QXmlStreamWriter &writer, const ProfilerData &profile);
};
