#pragma once

// The document that describes this session to the backend's logs: the
// front end's build, the time, the whole configuration, the contents of
// the launch's input files and, for CUDA sessions, the GPU driver and
// compiler versions. The system model builds one each time it starts the
// tree server, puts the start-up lines in front ("support_info") and sends
// it as text. Files are read and commands run on the side the portal
// connects to.
//
// Values of secret-looking environment names ("...TOKEN=", "...PASS...=")
// in the configuration are masked, as in the session's other logs.

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

class ExtendedLogInformation : public QDomDocument
{
public:
    // Builds the whole document at once.
    ExtendedLogInformation();
    virtual ~ExtendedLogInformation();

    // An element holding the text as one CDATA section, in front of all
    // the others.
    void prependSection(const QString &name, const QString &text);
    void addConfig();
    // A "file" element: the path as given (unexpanded) and the label; when
    // the path is not empty, whether it could be read and its text.
    void addFile(const QString &description, const QString &fileName);
    // The program's output, waiting at most 2000 ms; empty when the call
    // fails.
    static QString commandOutput(const QString &program, const QStringList &arguments);
    // Appends the text to the element as CDATA. A "]]>" in the text would
    // end the section early, so the text is split there over two sections;
    // the element's text reads back as the whole. Characters XML cannot hold
    // are left out.
    static void appendCData(QDomDocument &document, QDomElement &element, const QString &text);
    // The configuration text with the values of secret-looking environment
    // names masked (the environment lists of values are "\n"-escaped).
    static QString maskedConfigText(const QString &text);

private:
    void addBuildInfo();
    void addTime();
    void addCudaInfo();
    QDomElement m_root;
};
