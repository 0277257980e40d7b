#pragma once

#include "libs/util/kyrutil_global.h"

#include <QFileDevice>
#include <QString>

#include <memory>

// Files the user saves are written whole or not at all. A regular file, or
// one that does not exist yet, is written to a temporary file beside it,
// which replaces it only once everything was written (QSaveFile); a killed
// or failed save leaves the old file as it was. What cannot be replaced by
// a rename (a device such as /dev/null, a pipe) is written in place, and a
// directory in the way fails to open as a plain file would. A file this
// process could not write in place (read-only, on a read-only file
// system) is not replaced either: the save fails with the reason an open
// for writing would give ("Permission denied").

// The device for `path`, opened write-only (unbuffered) when that was
// possible; check isOpen() and, when it is not, errorString(). The content
// is handed over whole to finishSavedFile().
KYR_UTIL_EXPORT std::unique_ptr<QFileDevice> openFileForSaving(const QString &path);

// Why the existing file at `path` may not be replaced by a new one: the
// system's text for a regular file that this process could not open for
// writing, else an empty text (no such file, a file it may write, or not a
// regular file). A rename beside it would replace such a file all the same,
// so every whole-file save asks this first.
KYR_UTIL_EXPORT QString reasonFileMayNotBeReplaced(const QString &path);

// Why no file can be written at `path` for its folder: the folder is
// missing, is no folder or takes no new file, or the path is a folder; the
// system's text for it, as opening the file would give it, or an empty
// text when the folder takes it.
KYR_UTIL_EXPORT QString reasonFolderTakesNoFile(const QString &path);

// Why a save to `path` with openFileForSaving() would fail before writing
// a byte (its folder, or an existing file that may not be replaced), or an
// empty text. Work that saves its result at its end asks this before it
// starts, so that it does not work for nothing.
KYR_UTIL_EXPORT QString reasonFileCannotBeSaved(const QString &path);

// Makes the folder `path` and each missing folder above it, as a save that
// needs the folder does. True when `path` is a folder afterwards;
// otherwise false, and `reason`, when given, names the folder that could
// not be made with the system's text for it ("Unable to create the folder
// /home/u/.morvane: Permission denied").
KYR_UTIL_EXPORT bool makeFolderForSaving(const QString &path, QString *reason = nullptr);

// Writes all of `bytes` to a device from openFileForSaving() and replaces
// the old file with it (or closes the device). True when everything was
// written; otherwise false, nothing is replaced and `reason`, when given,
// receives the failure's text (for example "No space left on device"). A
// device that is not open gives false and its error text.
KYR_UTIL_EXPORT bool finishSavedFile(QFileDevice *file, const QByteArray &bytes, QString *reason = nullptr);

// Drops what was written to a device from openFileForSaving() without
// replacing the old file (a device written in place is only closed).
KYR_UTIL_EXPORT void discardSavedFile(QFileDevice *file);
