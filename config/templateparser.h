#pragma once

// Reads a job-queue template: the tags its script uses, the parameters its
// comment lines define, its header settings and whether it asks for the
// automatic launch line.
//
// In the template every word ending in "_TAG" stands for a value that the
// launch puts in when the job is submitted. Comment lines can carry header
// settings ("# submit: qsub") and parameter definitions
// ("# QUEUE_TAG: {type=select, options=short|long, default=short}").
// Files are read through the current portal, so a template is read on the
// system the session connects to, and a defined parameter's default is
// replaced by the environment variable of the parameter's name there.
//
// One parser serves one template: a second parse adds to what the first
// found. Malformed lines are no errors; they define nothing.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TemplateParser
{
public:
    typedef QMap<QString, QString> Attributes;

    TemplateParser() = default;
    virtual ~TemplateParser() = default;

    // Reads the file through the current portal and parses it. False when
    // it cannot be read; the parser then keeps what it held.
    bool parseFile(const QString &path);
    void parseText(const QString &text);

    // Tags the script uses, each once, in order of first use; tags that a
    // definition marks optional are left out.
    QStringList tags() const { return m_tags; }
    // One attribute map per definition line, in file order; each holds
    // "tag", the parameter's name.
    QList<Attributes> definitions() const { return m_definitions; }
    // The "default" of every definition that has one (even an empty one);
    // a later definition of a tag wins.
    QMap<QString, QString> defaults() const;
    QString headerValue(const QString &key, const QString &fallback = QString()) const;
    // The script uses AUTO_LAUNCH_TAG or AUTOMATIC_LAUNCH_TAG.
    bool isAutoLaunch() const { return m_autoLaunch; }

    // Removes one enclosing pair of double quotes (a lone quote becomes
    // empty); there are no escapes.
    static QString unquote(const QString &text);

private:
    void parseLine(const QString &line, QStringList &optionalTags);
    void readDefinition(const QString &line, QStringList &optionalTags);
    void scanTags(const QString &text);

    QList<Attributes> m_definitions;
    QMap<QString, QString> m_header;
    QStringList m_tags;
    bool m_autoLaunch = false;
};
