#pragma once

// Whether a source file was changed after a program built from it, and the
// table of which sources went into which program (binary path to its
// source files, from the backend's file list).

#include <QMap>
#include <QString>
#include <QStringList>

class FilesResponse;

// The table becomes the answer's; a null answer leaves it as it was.
void setBinaryFileTable(QMap<QString, QStringList> &table, const FilesResponse *files);

// Goes through the programs in key order and answers true for the first
// one that lists the source path (exactly), exists and was modified before
// the source file; its file name goes to `binary`. False when the source
// file or its time is unknown, and without a portal. Both files are looked
// at through the active portal.
bool isSourceNewerThanBinary(const QMap<QString, QStringList> &table, const QString &sourcePath, QString &binary);
