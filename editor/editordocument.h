#pragma once

// The document of a text widget as a file: it knows its file name and
// reloads itself from the file. The reader is replaceable so that files
// can come from wherever the caller keeps them (a far host).

#include <QObject>
#include <QString>

#include <functional>

class QTextDocument;

namespace Scrivel {

class EditorDocument : public QObject
{
    Q_OBJECT

public:
    // Fills the text and returns true, or fills the error text and returns
    // false.
    using Reader = std::function<bool(const QString &fileName, QString &text, QString *errorString)>;

    EditorDocument(QTextDocument *document, QObject *parent);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    void setReader(Reader reader) { m_reader = std::move(reader); }
    // The text the file fills, when its widget shows another widget's.
    void setTextDocument(QTextDocument *document) { m_document = document; }

    // Reads the file again and replaces the text (the document is then
    // unmodified). On failure the text is unchanged.
    bool reload(QString *errorString);

signals:
    void reloaded();

private:
    QTextDocument *m_document = nullptr;
    QString m_fileName;
    Reader m_reader;
};

} // namespace Scrivel
