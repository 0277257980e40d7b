#pragma once

// The node of the merged stack tree of an unattended session ("offline
// parallel stack model" replies): a debugger node that also keeps the local
// variables of one process and thread standing in its frame, so that the
// written logs can show them. When trees merge, a node keeps the variables
// of a process that stopped unexpectedly, else those of the current rank,
// else those of the lower rank.
//
// XML: the debugger node's attributes, then "thread" (always, -1 for none)
// and, with variables, a <variables nodes="rank"> child holding the body of
// a variables reply, before the "node" children.

#include "protocol/replies/kyrpsvmodelitem.h"

#include <memory>

class VariablesResponse;

class OfflinePSVModelItem : public KyrPSVModelItem
{
public:
    OfflinePSVModelItem();
    explicit OfflinePSVModelItem(const Position &position);
    explicit OfflinePSVModelItem(PSVModelItem *parent);
    OfflinePSVModelItem(PSVModelItem *parent, const Position &position);
    // Deep: the copy gets variables of its own.
    OfflinePSVModelItem(const OfflinePSVModelItem &other);
    ~OfflinePSVModelItem() override;

    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    bool readXmlElement(QXmlStreamReader &reader, QString *errorText) override;
    // `context` points to the current rank (an int), or is null.
    void mergeData(PSVModelItem *other, void *context) override;
    PSVModelItem *clone() const override;
    PSVModelItem *createChild() override;
    KyrPSVModelItem *createChild(const Position &position) override;

    // The variables kept here (null for none) and the thread they belong to.
    VariablesResponse *variables() const override { return m_variables.get(); }
    int variablesThread() const override { return m_thread; }
    // Takes `variables` (null drops them).
    void setVariables(std::unique_ptr<VariablesResponse> variables, int thread);
    // With variables, the lowest rank of their processes; else the first
    // child's answer other than -6; -6 when there is none.
    int variablesRank() const override;

    // Whether, at one node, the variables of `other` are to be kept rather
    // than those of `mine`, for current rank `currentRank` (-6 for none).
    static bool preferVariablesOf(int currentRank, const OfflinePSVModelItem &mine, const OfflinePSVModelItem &other);

private:
    std::unique_ptr<VariablesResponse> m_variables;
    int m_thread = -1;
};
