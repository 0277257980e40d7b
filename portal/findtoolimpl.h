#pragma once

// Searches a list of files of this host for a text or a regular
// expression, line by line, one file per event-loop turn, and streams
// every hit. Expressions are in QRegExp's syntax, the one users' saved
// patterns are written in (ab{,2}c, no inline options such as (?i)).

#include <QRegExp>
#include <QString>
#include <QStringList>

#include "protocol/objectlooker.h"

class FindToolImpl : public ObjectLooker
{
    Q_OBJECT

public:
    FindToolImpl();
    ~FindToolImpl() override;

signals:
    void progress(int filesSearched, int fileCount);
    void hit(const QString &file, int lineNumber, const QString &line);
    void finished(int hits, int lines, int files);

public slots:
    void init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_);
    void start();
    void cancel();

private slots:
    void next();

private:
    QStringList m_files;
    int m_position = 0;
    QString m_text;
    QRegExp m_expression;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    qint32 m_filesSearched = 0;
    qint32 m_linesSearched = 0;
    qint32 m_hits = 0;
    bool m_cancelled = false;
    bool m_regularExpression = false;
};
