#pragma once

// Whether a source file was changed after a program built from it.

#include <QMap>
#include <QString>
#include <QStringList>

// Goes through the programs (executable or library path to its source
// files) in key order and answers true for the first one that lists the
// source path (exactly), exists and was modified before the source file;
// its file name goes to `binary`. False when the source file or its time is
// unknown, and without a portal. Both files are looked at through the
// active portal.
bool sourceNewerThanModule(const QMap<QString, QStringList> &binarySources, const QString &sourcePath,
                           QString &binary);
