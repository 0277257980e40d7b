#pragma once

// The backend reply "variables": the answer to every request for variables,
// expressions and their values. It is a list of Variable records, each with
// the values one expression took on the processes that answered; a value
// with children holds a VariablesResponse of its own, so one reply is the
// root of a tree of variables and values. Answers of several processes or
// masters merge into one tree (variables of the same name and tag merge).
//
// XML: <response name="variables" language="fortran"> holding one
// <variable> element per record (see variable.h). The language attribute is
// written only when it is not "auto".

#include "protocol/replies/responseadaptor.h"
#include "protocol/replies/variable.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class VariablesResponse : public ResponseAdaptor<VariablesResponse>
{
public:
    VariablesResponse();
    // Copies the header and every variable deeply; the copy's own language
    // is 0, having been carried into the copied values.
    VariablesResponse(const VariablesResponse &other);
    ~VariablesResponse() override;

    // The records, owned by the reply.
    QList<Variable *> values() const;
    int variableCount() const { return int(m_variables.size()); }
    Variable *variableAt(int index) const;
    int language() const { return m_language; }
    void setLanguage(int language) { m_language = language; }

    // Builds a record of one value and inserts it at `position` (-1: at the
    // end). A value kind of 15 ("not pointer") makes a plain value, any other
    // a pointer value of that kind; `children`, when given, are copied.
    void addVariable(int position, const QString &name, const VariablesResponse *children, const QString &value,
                     const QString &type, const QString &rttiType, int language, int tag, int valueKind);
    void addVariable(const QString &name, const VariablesResponse *children, const QString &value,
                     const QString &type, const QString &rttiType, int language, int tag, int valueKind);
    // Takes ownership; null is ignored.
    void appendVariable(Variable *variable);
    void appendVariable(std::unique_ptr<Variable> variable);
    void removeVariable(int position);
    Variable *findVariable(const QString &name);
    const Variable *findVariable(const QString &name) const;
    // A deep copy whose values without a language of their own take this
    // reply's language.
    std::unique_ptr<Variable> copyVariable(const Variable &variable) const;
    void appendCopiesOf(const VariablesResponse &other);

    // The first value's text of the record at `position` ("" when none).
    QString valueTextAt(int position) const;
    // valueTextAt(0) for a reply of exactly one record, else "".
    QString firstValueText() const;
    bool isTruncated() const;
    // Gives every record without a tag the next number, children included.
    void numberVariables(int &counter);
    // Walks down `depth` levels of single nested values; null when the
    // chain breaks.
    VariablesResponse *childResponseAtDepth(int depth);
    // Fresh statistics for every record against the baselines in turn.
    void computeStatistics(const QStringList &baselines);
    void markNotEqualTo(const VariablesResponse &other);
    void mergeRangesFrom(const VariablesResponse &other);
    // Drops the children of every record's aggregates.
    void collapseAggregates();
    // Fills, in every record, the summary bucket of `rank` among `all`
    // (nothing when `all` does not hold it).
    void fillBucket(int rank, const ProcessSet &all);
    // Fills every record's summary over the union of the records' threads.
    void fillSummary();

    // Writes the records alone (the children of a value).
    void writeVariables(QXmlStreamWriter &writer) const;

    bool mergeTyped(const Command *command, VariablesResponse *other) override;
    bool isComplete() const override;
    // Drops the processes silently: a variables reply can always be
    // cancelled for some of its processes.
    void cancel(const ProcessSet &processes) override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    std::vector<std::unique_ptr<Variable>> m_variables;
    int m_language = 0;
};
