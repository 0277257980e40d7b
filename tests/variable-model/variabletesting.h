/*
 * Turns nested VarSpec values into the reply a model takes through setChildren, so a test can fill
 * a model without a running debugger. The spec functions build the tree, makeReply walks it, and
 * addVarSpec recurses into the children. RecordingActor stands at the other end: once installed
 * with setActor it notes what the model requests and answers nothing, so a test that needs a reply
 * must hand it over itself.
 */
#pragma once

// Builders of variable trees for the variable model's tests, and an actor
// that records what a model asks for.

#include "debugger/gui/variables/variableactor.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "protocol/replies/pointerlocation.h"
#include "protocol/replies/variablesresponse.h"

#include <QMetaType>
#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>

// One record of a reply: a leaf with a value, or an aggregate with children.
struct VarSpec
{
    QString name;
    QString value;
    QString type;
    QList<VarSpec> children;
    int language = 0;
    QString rttiType;
    int tag = 0;
    bool changed = false;
};

// Whether children is empty decides between leaf and aggregate, so a spec cannot describe an
// aggregate without members. Children are converted before their parent, because addVariable takes
// the finished child reply.
inline void addVarSpec(VariablesResponse *reply, const VarSpec &spec)
{
    if (spec.children.isEmpty()) {
        reply->addVariable(spec.name, nullptr, spec.value, spec.type, spec.rttiType, spec.language, spec.tag,
                           PointerNotPointer);
    } else {
        VariablesResponse children;
        for (const VarSpec &child : spec.children)
            addVarSpec(&children, child);
        reply->addVariable(spec.name, &children, spec.value, spec.type, spec.rttiType, spec.language, spec.tag,
                           PointerNotPointer);
    }
    // The changed mark is not among addVariable's arguments. It is set on the last record, which
    // is the one just added, so this must directly follow the call.
    reply->variableAt(reply->variableCount() - 1)->setChanged(spec.changed);
}

// A new reply (reference count 0: the model's first holder owns it).
inline VariablesResponse *makeReply(const QList<VarSpec> &specs, int language = 0)
{
    auto *reply = new VariablesResponse;
    reply->setLanguage(language);
    for (const VarSpec &spec : specs)
        addVarSpec(reply, spec);
    return reply;
}

inline VarSpec leafSpec(const QString &name, const QString &value = QStringLiteral("1"),
                        const QString &type = QStringLiteral("int"))
{
    VarSpec spec;
    spec.name = name;
    spec.value = value;
    spec.type = type;
    return spec;
}

inline VarSpec nodeSpec(const QString &name, const QList<VarSpec> &children)
{
    VarSpec spec = leafSpec(name, QStringLiteral("{...}"), QStringLiteral("struct S"));
    spec.children = children;
    return spec;
}

// A row whose children were not fetched yet: one elision marker.
inline VarSpec elidedSpec(const QString &name)
{
    return nodeSpec(name, {leafSpec(QStringLiteral("..."), QStringLiteral("..."), QString())});
}

// The names of the top-level rows.
inline QStringList topLevelNames(const VariableModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.item(model.index(row, 0)).name();
    return names;
}

class RecordingActor : public VariableActor
{
public:
    struct Fetch
    {
        // Persistent, so that the index follows its row, or turns invalid, if the model changes
        // before the test looks at it.
        QPersistentModelIndex index;
        QString expression;
        int depth = 0;
    };

    void refresh() override { ++refreshes; }
    void fetchMore(const QModelIndex &index, const QString &expression, int depth) override
    {
        fetches.append(Fetch{index, expression, depth});
    }
    void setVariable(const QString &expression, const QString &value) override { sets << expression + '=' + value; }
    void requestSparklines(const QStringList &expressions, const QStringList &values, const QList<int> &tags) override
    {
        // Only the latest request is kept; the counter tells how many there were.
        sparklineExpressions = expressions;
        sparklineValues = values;
        sparklineTags = tags;
        ++sparklineRequests;
    }
    void requestType(const QModelIndex &index, const QString &expression) override
    {
        types << expression;
        typeIndex = index;
    }

    int refreshes = 0;
    QList<Fetch> fetches;
    QStringList sets;
    QStringList sparklineExpressions;
    QStringList sparklineValues;
    QList<int> sparklineTags;
    int sparklineRequests = 0;
    QStringList types;
    QPersistentModelIndex typeIndex;
};

// Lets specs be held in a QVariant, as the columns of a QtTest data table require.
Q_DECLARE_METATYPE(VarSpec)
Q_DECLARE_METATYPE(QList<VarSpec>)
