#pragma once

// One code location of a debugged process: source file and line, function,
// loaded object and code address.
//
// It is the backend's "position" reply, and the type of every frame of a
// stack, of a GPU kernel's position and of the positions other replies
// carry. In the backend's form a position is an element with the attributes
// "address" (hexadecimal with a "0x" prefix), "file", "line", "is_function",
// "function" and "object"; the document form is the same element named
// "response" with name="position". Positions of several processes are never
// merged.

#include "protocol/replies/response.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

class PositionResponse : public Response
{
    Q_DECLARE_TR_FUNCTIONS(PositionResponse)

public:
    PositionResponse();
    // Is-function is true when `function` is not empty; no address.
    PositionResponse(const QString &file, int line, const QString &function);
    PositionResponse(const PositionResponse &other) = default;
    ~PositionResponse() override;

    const QString &file() const { return m_file; }
    int line() const { return m_line; }
    const QString &function() const { return m_function; }
    const QString &object() const { return m_object; }
    // -1 for none.
    qint64 address() const { return m_address; }
    bool isFunction() const { return m_isFunction; }

    // "main (hello.c:141)", "0x400 (x.c:7)", "f from libc.so.6" ...
    QString description() const;
    // The position lies in the memory-debugging allocator.
    bool isDmallocFrame() const;
    // An allocator frame that the views pass over; none while the switch
    // ALLOW_DMALLOC_DEBUGGING is enabled.
    bool isSkippedDmallocFrame() const;

    // Reads the fields from the element's attributes, whatever its name.
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    // Writes the fields as attributes of the open element.
    void writeBody(QXmlStreamWriter &writer) const override;
    QDomDocument *toDocument() const override;
    // False for a foreign element, a missing "file" or a non-numeric line.
    bool fromDocument(QDomElement element) override;

    // The address text of an "address" attribute: an optional "0x" or "0X"
    // prefix and hexadecimal digits; anything else reads as 0.
    static qint64 parseAddress(const QString &text);
    // "0x" and the address in lower-case hexadecimal.
    static QString addressText(qint64 address);

private:
    QString m_file;
    int m_line = -1;
    QString m_function;
    QString m_object;
    qint64 m_address = -1;
    bool m_isFunction = false;
};
