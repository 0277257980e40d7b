#pragma once

#include <functional>

// The base of every backend reply.
//
// A reply is one <response> element. Response holds the header that every
// reply carries (the command it answers, the processes that produced it, how
// partial replies combine), reads the header from the reply text, writes it
// back, merges the headers of partial replies and offers the hooks through
// which subclasses read and write their bodies. Replies are shared and
// reference counted (QExplicitlySharedDataPointer<Response>); the last holder
// deletes the reply through the virtual destructor.
//
// Two ways of reading a body:
//  - element by element through the SaxHandler operations, driven by the
//    reply builder (KyrSaxHandler) for the names ResponseFactory reads that
//    way ("stop", "position", "stack" ...);
//  - the whole text through parse(), which reads the header itself and the
//    body either with a QXmlStreamReader (usesStreamReader() true: override
//    readXml() and writeBody()) or from a DOM element (override
//    fromDocument() and toDocument()).
//
// Registering a reply class with the factory: in the class's .cpp file, at
// namespace scope, write
//
//     KYR_REGISTER_RESPONSE("stop", StopResponse)
//
// for a class that is default-constructed, or, with a creator of its own,
//
//     static const ResponseRegistration registration(
//         QStringLiteral("success"), [] () -> Response * { return new SuccessResponse(...); });
//
// (both from responsecreators.h). The name then reaches the class through
// ResponseFactory::createResponse: by the SAX road for the eleven names read
// element by element, through createByName and parse() for every other name.
// A registered name whose class is not linked into the program creates
// nothing, as an unknown name does. corveth-protocol is a static library: the
// registration runs only when the class's object file is linked in, that is
// when some linked code uses the class (or the program links the library
// whole).

#include "common/processset.h"
#include "protocol/replies/saxhandler.h"

#include <QDomElement>
#include <QSharedData>
#include <QString>

class Command;
class QDomDocument;
class QXmlStreamReader;
class QXmlStreamWriter;

// The "yes"/"no" words of reply attributes and elements.
inline QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

inline bool isYes(const QString &text)
{
    return text == QLatin1String("yes");
}

class Response : public QSharedData, public SaxHandler
{
public:
    Response();
    explicit Response(const QString &name);
    Response(const QString &rns, const QString &name);
    Response(const Response &other) = default;
    ~Response() override;

    // The reply's XML text: the document form when toDocument() gives a
    // document, else the stream form with writeBody().
    virtual QString toString() const;
    // An owned plain-data copy of the contents, or null.
    virtual void *exportData() const;
    // Merges another part of the same reply into this one; `command` is the
    // command answered, or null. The base cannot merge.
    virtual bool merge(const Command *command, Response *other);
    // True when the reply is meant for the front end (no target path).
    virtual bool isComplete() const;
    virtual void finishReading(const QString &text);
    // Drops processes that are no longer expected to answer.
    virtual void cancel(const ProcessSet &processes);
    // Reads header and body from the whole reply text. Never throws; a
    // failed body leaves isEmpty() true.
    virtual bool parse(const QString &text);
    // Reads the body; the reader stands on the <response> start element.
    virtual bool readXml(QXmlStreamReader &reader, QString *errorText);
    virtual bool usesStreamReader() const;
    virtual Response *extract(int index, const ProcessSet &processes, bool *ok);
    // Writes the body elements inside <response>.
    virtual void writeBody(QXmlStreamWriter &writer) const;
    // The whole reply as a new document owned by the caller, or null.
    virtual QDomDocument *toDocument() const;
    // Reads the body from the <response> element.
    virtual bool fromDocument(QDomElement element);

    // The document half of parse(): the body through fromDocument() (a
    // failure warns and leaves the reply empty), then the header attributes
    // present on the element. Also used for replies nested in documents.
    bool fromDomElement(const QDomElement &element);

    // Merges the other part's header into this one (counts add, else process
    // sets unite, else paths join).
    void mergeFrom(const Response &other);

    const QString &command() const { return m_command; }
    const QString &path() const { return m_path; }
    const QString &targetPath() const { return m_targetPath; }
    bool hasTargetPath() const { return !m_targetPath.isNull(); }
    const QString &name() const { return m_name; }
    const QString &rns() const { return m_rns; }
    ProcessSet processes() const { return m_processes; }
    bool hasProcesses() const { return !m_processes.isEmpty(); }
    int tag() const { return m_tag; }
    int uid() const { return m_uid; }
    int count() const { return m_count; }
    bool isEmpty() const { return m_empty; }
    bool more() const { return m_more; }
    bool mergeAllRequired() const { return m_mergeAllRequired; }
    const QString &target() const { return m_target; }
    // What was wrong with the reply as it was read (a uid that is no number
    // or is negative, a parameter that does not read as its type, a text
    // that is not well-formed), the problems joined with "; "; empty for a
    // sound reply. A damaged reply is still used as far as it reads.
    const QString &damage() const { return m_damage; }
    void noteDamage(const QString &problem);
    // Rebuilt from a saved log rather than received.
    bool fromLog() const { return m_fromLog; }

    void setCommand(const QString &command) { m_command = command; }
    void setPath(const QString &path) { m_path = path; }
    void setTargetPath(const QString &targetPath) { m_targetPath = targetPath; }
    void setTarget(const QString &target) { m_target = target; }
    void setName(const QString &name) { m_name = name; }
    void setTag(int tag) { m_tag = tag; }
    void setUid(int uid) { m_uid = uid; }
    void setCount(int count) { m_count = count; }
    void setMore(bool more) { m_more = more; }
    void setMergeAllRequired(bool required) { m_mergeAllRequired = required; }
    void setProcesses(const ProcessSet &processes) { m_processes = processes; }
    void setProcess(int rank);
    void addProcess(int rank);
    void setFilled(bool filled) { m_empty = !filled; }

    // The three roads on which a reply's header is read. They differ where
    // the reply protocol has them differ: the document road reads "path"
    // only without "nodes" and keeps an absent "rns" as an empty text; the
    // element-by-element (SAX) road always sets the command (null when the
    // attribute is absent) and reads neither "rns" nor "mergeAllRequired".
    enum class HeaderRoad { Stream, Document, Sax };
    // Reads the header attributes of a <response> element into this reply,
    // as `road` reads them. The one reader of the header for all three.
    void readHeaderAttributes(const SaxAttributes &attributes, HeaderRoad road);
    void markFromLog() { m_fromLog = true; }

protected:
    // Sets the header attributes on the root element of a document form, as
    // toString() does.
    void setHeaderAttributes(QDomElement &root) const;

private:
    // Calls `write` with each header attribute the reply carries, in the
    // order both XML forms write them.
    void forEachHeaderAttribute(const std::function<void(const QString &, const QString &)> &write) const;

    bool parseWithStreamReader(const QString &text);
    void readUid(const QStringRef &text);
    bool parseAsDocument(const QString &text);

    QString m_command;
    QString m_path;
    QString m_targetPath;
    QString m_name;
    QString m_rns;
    ProcessSet m_processes;
    int m_tag = 0;
    int m_uid = -1;
    int m_count = 0;
    bool m_empty = true;
    bool m_more = false;
    bool m_mergeAllRequired = false;
    QString m_target;
    bool m_fromLog = false;
    QString m_damage;
};
