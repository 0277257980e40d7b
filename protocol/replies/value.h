#pragma once

// One distinct value of a variable or expression: the text as the debugger
// printed it, its declared and run-time types and language, the processes
// (or threads) that hold exactly this value, a tally, and for an aggregate
// its child variables (a VariablesResponse of their own, shared by
// reference count). Values are owned by the Variable that lists them.
//
// XML: <value ranks=".." threads=".." count="n"> with the children "type",
// "rttiType", "language", "scalar", "pointer_location_ranks" (one
// <location_ranks location="heap">0-3</location_ranks> per location) and
// one "variable" element per child variable. PointerValue, the value of a
// pointer, is written as <pointer_value> and adds "location".

#include "common/processset.h"
#include "libs/util/qnaturalstring.h"
#include "protocol/replies/locationranks.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

#include <memory>

class QXmlStreamReader;
class QXmlStreamWriter;
class VariablesResponse;

class Value
{
public:
    Value();
    Value(const QNaturalString &scalar, VariablesResponse *children, const QString &type,
          const QString &rttiType, int language);
    // Deep: the copy gets children of its own.
    Value(const Value &other);
    Value &operator=(const Value &) = delete;
    virtual ~Value();

    virtual Value *clone() const;
    virtual void writeExtraElements(QXmlStreamWriter &writer) const;
    // Reads a child element this class knows beyond the common ones; the
    // reader stands on its start element. False fails the value.
    virtual bool readExtraElement(QXmlStreamReader &reader, QString *errorText);
    // Unites the other value's processes (or threads) and pointer locations
    // into this one and adds its count. Texts, types and children stay.
    virtual bool merge(const Value &other);
    // PointerNotPointer for a plain value.
    virtual int pointerLocation() const;
    virtual QString elementName() const;

    const QNaturalString &scalar() const { return m_scalar; }
    const QString &text() const { return m_scalar.text(); }
    void setScalar(const QNaturalString &scalar) { m_scalar = scalar; }
    const QString &type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    const QString &rttiType() const { return m_rttiType; }
    int language() const { return m_language; }
    void setLanguage(int language) { m_language = language; }
    ProcessSet ranks() const { return m_ranks; }
    void setRanks(const ProcessSet &ranks) { m_ranks = ranks; }
    ProcessSet threads() const { return m_threads; }
    void setThreads(const ProcessSet &threads) { m_threads = threads; }
    // The ranks, or the threads when there are no ranks.
    ProcessSet members() const { return m_ranks.isEmpty() ? m_threads : m_ranks; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

    VariablesResponse *children() const { return m_children.data(); }
    bool hasChildren() const { return bool(m_children); }
    // Shares `children` (null for none), dropping the earlier ones.
    void setChildren(VariablesResponse *children);

    const LocationRanks *locationRanks() const { return m_locationRanks.get(); }
    // With children: some child value is truncated; without: the text ends
    // in "...".
    bool isTruncated() const;
    bool isPointerAnywhere() const;
    ProcessSet ranksForLocation(int location);

    // The reader stands on the value's start element and ends on its end
    // element; false (with *errorText) on a child that cannot be read.
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    void writeXml(QXmlStreamWriter &writer) const;

protected:
    void mergeLocations(const Value &other);

private:
    bool readLocationRanks(QXmlStreamReader &reader, QString *errorText);
    LocationRanks &locationMap();

    QNaturalString m_scalar;
    QString m_type;
    QString m_rttiType;
    int m_language = 0;
    ProcessSet m_ranks;
    ProcessSet m_threads;
    int m_count = 0;
    QExplicitlySharedDataPointer<VariablesResponse> m_children;
    std::unique_ptr<LocationRanks> m_locationRanks;
};
