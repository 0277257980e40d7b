#pragma once

#include "libs/util/tararchiver.h"

#include <QString>
#include <QStringList>

// The backend tarball: the backend's programs, libraries and data files, to
// be shipped to the compute nodes as one archive.
//
// Every failure is thrown as a QString holding its message.

// Builds the archive at tarballPath, or keeps an archive written earlier
// today that is newer than every file it would hold (unless the switch
// KYR_ALWAYS_CREATE_BACKEND_TARBALL is set). Without an archiver, a private
// one is used for the call. missingFilePolicy: 0 leaves out required files
// that do not exist, 1 makes the first one an error. Returns true.
bool createBackendTarball(const QString &tarballPath, bool includeSystemLibraries, Tar *archiver,
                          const QStringList &extraFiles, const QString &installDirectory,
                          bool withoutSelfExtractor, int missingFilePolicy);

// The entries to ship: the file on this machine and its name inside the
// archive, with archivePrefix (null for none) in front of every name.
Tar::TarEntryList collectBackendFiles(bool includeSystemLibraries, Tar *archiver,
                                      const QStringList &extraFiles,
                                      const QString &installDirectory,
                                      const QString &archivePrefix, int missingFilePolicy);

// False for a path inside the installation; true for one under the system's
// library directories (/lib/, /lib64/, /lib32/, /opt/, /usr/lib/, /usr/lib64/,
// /usr/lib32/).
bool isSystemLibraryPath(const QString &path, const QString &installDirectory);

// The libraries of the suite and of Qt that the backend needs, in libDirectory.
QStringList backendRuntimeLibraries(const QString &libDirectory);
