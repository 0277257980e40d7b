#pragma once

// The common part of the profiler's CPU-side stack-tree nodes: besides its
// frame, a node has a special kind (a synthetic frame standing for the
// program, a thread, an OpenMP region, profiler overhead and so on) and the
// object library whose code the frame runs.
//
// XML: after the frame attributes, "special" (the kind's name, when not 0)
// and "library" (when not empty).
//
// Merging: an empty library takes the other's; two different libraries
// become "[multiple libraries]". A node of no kind merged with an OpenMP
// region node becomes one; no other kind changes.
//
// The items read and write themselves with the XML stream reader and
// writer: the SaxHandler entry points raise Exception 21011.

#include "protocol/replies/psvmodelitem.h"

#include <QString>

enum OrqSpecialKind : quint32 {
    OrqSpecialNone = 0,
    OrqSpecialProgram = 1,
    OrqSpecialMain = 2,
    OrqSpecialThread = 3,
    OrqSpecialMpiThread = 4,
    OrqSpecialOmpThread = 5,
    OrqSpecialAcceleratorThread = 6,
    OrqSpecialOmp = 7,
    OrqSpecialPartial = 8,
    OrqSpecialOverhead = 9,
    OrqSpecialMpiMonitor = 10,
    OrqSpecialAcceleratorMonitor = 11,
    OrqSpecialOmpMonitor = 12,
    OrqSpecialPythonNode = 13,
    OrqSpecialCallsiteTracingOverhead = 14,
    OrqSpecialCount = 15
};

// The kind of a name (exact text); 0 for an empty or unknown name, and for
// "special-count".
quint32 specialKindFromName(const QString &name);
quint32 specialKindFromName(const QStringRef &name);
// The name of a kind: empty for 0, "special-count" for the count, and
// "[unknown special: N" for any other number.
QString specialKindName(quint32 kind);
// Main, thread, MPI and OpenMP threads and their monitors.
bool isThreadSpecial(quint32 kind);
// Kinds that find each other when children are matched: equal kinds, and
// an OpenMP region with no kind.
bool specialKindsMatch(quint32 a, quint32 b);

// The OpenMP runtime (1 to 4, 0 for none) that produced the tree below
// `item`: the runtime of the item's own function when it has one, else the
// last non-zero answer among its children. Each change between two
// different non-zero answers of one node's children logs the warning
// "Morvane Sampler: Multiple OpenMP compilers detected.".
int detectOpenMpRuntime(const PSVModelItem *item);

// Raises Exception 21011 "Use of deprecated SaxHandler method <signature>"
// for the profiler items, which do not read themselves through SaxHandler.
[[noreturn]] void throwDeprecatedSaxHandlerUse(const char *signature);

class BaseOrqPSVModelItem : public PSVModelItem
{
public:
    BaseOrqPSVModelItem();
    BaseOrqPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library);
    // The frame, kind and library; the children are cloned.
    BaseOrqPSVModelItem(const BaseOrqPSVModelItem &other);
    ~BaseOrqPSVModelItem() override;

    quint32 specialKind() const { return m_special; }
    bool isSpecial() const { return m_special != OrqSpecialNone; }
    void setSpecial(quint32 kind) { m_special = kind; }
    bool isThreadSpecial() const { return ::isThreadSpecial(m_special); }
    const QString &library() const { return m_library; }
    void setLibrary(const QString &library);
    // Another node's library, its text shared as it stands: it was interned
    // when that node was given it.
    void setLibraryOf(const BaseOrqPSVModelItem &other) { m_library = other.m_library; }

    // Not supported: each raises Exception 21011.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override;
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    void readParam(const QString &name, const QString &value) override;
    void readListItem(const QString &name, const QString &value) override;

    bool isPlainItem() const override { return false; }
    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    // The library and kind rule.
    void mergeData(PSVModelItem *other, void *context) override;

protected:
    // What readXmlAttributes() reads (instantiated in the item's source for
    // QXmlStreamAttributes and XmlAttributeList).
    template <typename Attributes>
    void readFrameAttributes(const Attributes &attributes);
    // A word for a derived node's own flags, in the room the layout leaves
    // after the kind: a merged node keeps its flags there. Not copied.
    quint32 derivedWord() const { return m_derivedWord; }
    void setDerivedWord(quint32 word) { m_derivedWord = word; }

private:
    QString m_library;
    quint32 m_special = OrqSpecialNone;
    quint32 m_derivedWord = 0;
};
