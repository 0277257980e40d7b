#pragma once

// The memory debugger of one session: made when the session's tool
// components are, deleted at its clean-up.
//
// It turns the memory-debugging settings of the configuration into the
// option string of the heap-debugging allocator library and sends it, with
// the suppressions, to the processes ("set memory debugging settings"):
// to all of them when a setting changes, to the new ones when the process
// count grows. Ranks outside the configured subset get the suppressions
// without settings. The suppressions are those of the installation's file
// (read at construction), those of the session document and those the user
// adds; the list only grows and never holds two equal entries. The
// variable views ask it for the allocation stack of a pointer.
//
// Levels and their check lists (also shown by the options dialog and the
// run dialog's summaries):
//   "none" Fast, "runtime" Fast / Balanced, "low" Balanced,
//   "medium" Balanced / Thorough, "high" Thorough, "custom:<checks>" Custom.

#include "common/processset.h"
#include "config/saveable.h"
#include "protocol/replies/suppression.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class PointerDetailsDialog;
class QDomElement;
class QXmlStreamWriter;

class MemoryDebugger : public QObject, public Saveable
{
    Q_OBJECT
    Q_DISABLE_COPY(MemoryDebugger)

public:
    // Pointer details windows get `dialogParent` as their parent.
    explicit MemoryDebugger(QWidget *dialogParent = nullptr);
    ~MemoryDebugger() override;

    // The allocator option string for the current configuration.
    QString allocatorOptions() const;
    // Settings (the option string, or a null text for none) and the
    // suppressions to `ranks`, split by the configured subset.
    void applySettings(const ProcessRankSet &ranks);
    // Adds the entries of an installation's suppressions file; a file that
    // cannot be read, parsed or validated is reported and what was read stays.
    void loadSuppressionsFile(const QString &path);

    const QList<Suppression> &suppressions() const { return m_suppressions; }
    ProcessRankSet knownRanks() const { return m_knownRanks; }

    // The check list of a level; empty for one it does not know.
    static QString checksForLevel(const QString &level);
    // The display name of a level ("none" "Fast", ..., "custom:..." "Custom");
    // empty for one it does not know.
    static QString levelDisplayName(const QString &level);

    // The suppressions of a session element (or a suppressions document's
    // root); whether every entry was valid. Invalid entries that still name
    // a position are added too.
    bool load(const QDomElement &element, bool partial) override;
    void save(QXmlStreamWriter &writer, bool partial) override;

signals:
    void saveSessionRequested();
    void launchAssistant(const QString &page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);

public slots:
    // The pointer details window of `pointer` in the current process, or
    // null when memory debugging is off.
    PointerDetailsDialog *showAllocationStack(const QString &pointer);
    void addSuppression(const Suppression &suppression);
    // The settings to every process of the session.
    void settingsChanged();
    // The settings to the processes that appeared since the last call.
    void numProcsChanged();

private:
    // Appends unless an equal entry is present; whether it was appended.
    bool appendSuppression(const Suppression &suppression);

    QList<Suppression> m_suppressions;
    ProcessRankSet m_knownRanks;
    QPointer<QWidget> m_dialogParent;
};
