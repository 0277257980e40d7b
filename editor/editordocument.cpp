/*
 * Reloads a text document from its file through a replaceable reader, which is a local file reader
 * until setReader() gives another; the text is touched after the reader has succeeded, and
 * reloaded() is emitted last.
 */
#include "editor/editordocument.h"

#include <QFile>
#include <QTextDocument>
#include <QTextStream>

namespace Scrivel {

namespace {

bool readLocalTextFile(const QString &fileName, QString &text, QString *errorString)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (errorString)
            *errorString = file.errorString();
        return false;
    }
    QTextStream stream(&file);
    text = stream.readAll();
    return true;
}

} // namespace

EditorDocument::EditorDocument(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_reader(readLocalTextFile)
{
}

bool EditorDocument::reload(QString *errorString)
{
    if (m_fileName.isEmpty()) {
        if (errorString)
            *errorString = tr("The document has no file.");
        return false;
    }
    QString text;
    if (!m_reader(m_fileName, text, errorString))
        return false;
    m_document->setPlainText(text);
    // Must follow setPlainText(), so that the fresh text counts as unmodified when reloaded() is
    // emitted.
    m_document->setModified(false);
    emit reloaded();
    return true;
}

} // namespace Scrivel

#include "moc_editordocument.cpp"
