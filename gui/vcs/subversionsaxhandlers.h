#pragma once

// The readers of Subversion's XML output, as content handlers of Qt's SAX
// reader (which the version-control back end uses as Subversion's XML
// parser): the praise (blame) document into an annotation, and the changed
// paths of a verbose log. Element names are compared exactly.

#include "gui/vcs/versioncontrolinfo.h"

#include <QHash>
#include <QtGlobal>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QXmlDefaultHandler>

// The paths of every "path" element, in document order, each without one
// leading "/".
class SubversionLogSaxHandler : public QXmlDefaultHandler
{
public:
    SubversionLogSaxHandler() = default;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &attributes) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;
    bool characters(const QString &characters) override;

    QStringList paths;

private:
    bool inPath = false;
    QString text;
};

// The annotation of a praise document: one "entry" a line, in line order;
// an entry with a dated "commit" takes that revision (dates in Subversion's
// UTC form, read as UTC instants), any other entry -1. Any element it does
// not know, lines out of order or a date that does not read stop the parse
// with a text of its own.
class SubversionPraiseSaxHandler : public QXmlDefaultHandler
{
public:
    SubversionPraiseSaxHandler() = default;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &attributes) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;
    bool characters(const QString &characters) override;
    // The handler's own error text, else the default handler's.
    QString errorString() const override;

    const version_control::Info &annotation() const { return info; }

private:
    bool endEntry();
    bool readDate(QDateTime &date);

    QString errorText;
    version_control::Info info;
    int lineNumber = -1;
    QString revision;
    bool inDate = false;
    QString dateText;
    QHash<QString, int> known; // revision to its index in info.revisions
};

// Parses the document's bytes as they came (the XML declares their
// encoding) with the handler as the reader's content handler. False when
// the parse fails.
bool parseSubversionXml(const QByteArray &bytes, QXmlDefaultHandler &handler, bool asOnlyHandler);

QT_WARNING_POP
