#pragma once

// The events one logbook view shows, with the logbook XML that exports and
// reopens them.
//
// Events that a periodic snapshot produces (its stops, the current stacks
// taken during it and the play message that ends it) are held back apart:
// the view shows a snapshot as its "snapshot" message alone. Held-back
// events are never shown or written.
//
// The XML: a declaration, "logbook" holding "tracepoint-names" (one
// "tracepoint" with "id" and "name" per entry, ascending id) and one element
// per shown event, indented by two spaces. toXml() gives text; toUtf8()
// the bytes of a file (UTF-8 whatever the locale, as the declaration says).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class LogbookEvent;
class QXmlStreamReader;

class Logbook
{
public:
    Logbook();
    ~Logbook();
    Logbook(const Logbook &) = delete;
    Logbook &operator=(const Logbook &) = delete;

    // Takes ownership and files the event (shown or held back).
    void add(LogbookEvent *event);
    // Deletes every event; the names and the snapshot state stay.
    void clear();
    // Clears, then appends a copy of each of the other's shown events.
    void copyFrom(const Logbook &other);

    const QList<LogbookEvent *> &events() const { return m_events; }
    int count() const { return m_events.size(); }
    const LogbookEvent *at(int index) const { return m_events.at(index); }
    int heldBackCount() const { return m_snapshotEvents.size(); }
    bool inSnapshot() const { return m_inSnapshot; }

    // Stores the breakpoint model's label of the id unless one is stored.
    void ensureTracepointName(int id);
    QString tracepointName(int id) const { return m_tracepointNames.value(id); }
    const QMap<int, QString> &tracepointNames() const { return m_tracepointNames; }
    void setTracepointName(int id, const QString &name) { m_tracepointNames.insert(id, name); }

    QString toXml() const;
    QByteArray toUtf8() const;
    // Replaces the contents with the document's; false on an XML error or
    // when the text holds no document. What was read before an error stays.
    bool fromXml(const QString &text);
    // The same from a file's bytes, decoded as the declaration says (UTF-8
    // when it says nothing), never by the locale.
    bool fromXml(const QByteArray &bytes);

private:
    bool readDocument(QXmlStreamReader &reader);
    void readTracepointNames(QXmlStreamReader &reader);

    QList<LogbookEvent *> m_events;
    QList<LogbookEvent *> m_snapshotEvents;
    QMap<int, QString> m_tracepointNames;
    bool m_inSnapshot = false;
};
