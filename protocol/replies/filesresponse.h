#pragma once

// "files": for every binary of the program (the executable and each loaded
// library), the source files its debug information names. Document form:
//
//   <response name="files">
//     <parameter name="files" type="QVariantMap" num_files="3">
//       <binary>/bin/app<source_file>a.c</source_file>...</binary> ...
//     </parameter>
//   </response>
//
// The replies of several processes merge into one.

#include "protocol/replies/response.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class FilesResponse : public Response
{
public:
    FilesResponse();
    ~FilesResponse() override;

    // Binary path -> its source files, in the order received.
    const QMap<QString, QStringList> &files() const { return m_files; }
    // Every source file of every binary, each name once.
    QSet<QString> allFiles() const;

    // Adds the other reply's binaries, and the files not yet listed for a
    // binary both have.
    bool merge(const Command *command, Response *other) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    QMap<QString, QStringList> m_files;
    mutable QSet<QString> m_allFilesCache;
};
