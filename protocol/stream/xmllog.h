#pragma once

#include "common/processset.h"

#include <QFile>
#include <QString>

// The communications log: an optional text file into which a stream (or a
// stream server) copies every message it sends and receives, stamped with
// the time, together with the program's own log messages.
//
// File format, one record per line:
//   <all_communications>
//   <command fd="3" time="460.500000000" ...>   (messages, see logMessage)
//   <debug time=... type="warning">...</debug>  (program messages)
//   </all_communications>
class XmlLog
{
public:
    explicit XmlLog(const QString &name);
    ~XmlLog();

    XmlLog(const XmlLog &) = delete;
    XmlLog &operator=(const XmlLog &) = delete;

    QString name() const { return m_name; }
    bool isLogging() const { return m_logging; }

    // Starts logging into fileName. With a non-empty processFilter only
    // messages whose "nodes" attribute meets the filter are logged, and the
    // file is opened by the first of them. announce 1 prints a line on
    // standard error when the file is opened.
    void setLogFile(const QString &fileName, int announce = 0,
                    const ProcessSet &processFilter = ProcessSet());
    void openLogFile();
    void closeLogFile();

    // Writes one message record. fd is the peer's id in a stream server, -1
    // for a stream. "<command " and "<response " messages get the fd (when
    // 0..999999) and time attributes inserted after the element name.
    void logMessage(const QString &message, int fd = -1);
    // The same, with every occurrence of each secret (a password carried by
    // the message) replaced by "********" before it reaches the file.
    void logMessage(const QString &message, int fd, const QStringList &secrets);

    // Writes "<header>escaped text</first word of header>".
    void logElement(const QString &header, const QString &text);
    // Writes a document (a QDomDocument) indented by 1. A template, so that
    // the log itself needs no DOM library; callers that have one pass it.
    template <typename Document>
    void logDocument(const Document &document)
    {
        if (m_logging)
            logMessage(document.toString(1), -1);
    }

    // Replaces every occurrence of the secrets in message by "********".
    static QString maskSecrets(const QString &message, const QStringList &secrets);

private:
    void writeRecord(const QString &record);

    QString m_name;
    QFile m_file;
    ProcessSet m_processFilter;
    bool m_logging = false;
    int m_announce = 0;
};

// Escapes <, >, & and the double quote; the apostrophe is left alone.
QString xmlEscape(const QString &text);

// The TLS information of this system: TLS with pre-shared keys is not offered.
QString tlsPskInfo();
void logTlsPskInfo();
