#pragma once

// A data event of the logbook: a snapshot of stacks, variables or an
// evaluation, held as a QVariant (texts, lists, maps, pixmaps and
// VariableOfflineMap trees).
//
// XML: attribute "type" (the data kind as a number) and one child named by
// the kind's word ("Locals") that holds the value: "string", "pixmap"
// (PNG, Base64), "list" of values, "map" of "value key=..." elements.

#include "gui/logbookevent.h"

#include <QVariant>

class LogData : public LogbookEvent
{
public:
    // Data kinds; the number is the index into the word table.
    enum Kind { Unknown = 0, Stacks = 1, CurrentStack = 2, Locals = 3, Evaluate = 4, VariablesForStacks = 5 };

    // The file reader's empty event: kind 0, an invalid value.
    LogData();
    LogData(int kind, const QVariant &value, const ProcessSet &ranks);

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeAttributes(QXmlStreamWriter &writer) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    void readAttributes(const QXmlStreamAttributes &attributes) override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    int kind() const { return m_kind; }
    QVariant value() const { return m_value; }
    // The display title of the event's kind ("Current Stack"); "Unknown"
    // for a kind outside the table.
    QString kindTitle() const;

    // The element word of a kind ("Stacks"); "Unknown" outside the table.
    static QString kindName(int kind);
    static QString kindTitle(int kind);

    static void writeValue(QXmlStreamWriter &writer, const QVariant &value);
    // The value of the element on which the reader stands (named `name`),
    // read through its end tag; invalid for a name that is no value.
    static QVariant readValue(const QString &name, QXmlStreamReader &reader);

private:
    int m_kind = Unknown;
    QVariant m_value;
};
