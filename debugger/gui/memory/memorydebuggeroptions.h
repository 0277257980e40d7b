#pragma once

// The modal "Memory Debugging Options" dialog: whether and which allocator
// library is preloaded, the debugging level (a slider from Fast to Thorough
// plus Custom with a free check list), guard pages, the node memory
// threshold, the heap-check interval, stack backtraces and the subset of
// ranks. It reads the settings from the configuration when it opens and
// writes back on OK what the user can change there; its widgets are its
// only state.

#include "common/processset.h"

#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>

namespace Ui {
class MemoryDebuggerOptions;
}

class MemoryDebuggerOptions : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(MemoryDebuggerOptions)

public:
    MemoryDebuggerOptions(const ProcessRankSet &allowedRanks, QWidget *parent, bool cudaActive,
                          bool preloadPossible);
    ~MemoryDebuggerOptions() override;

    ProcessRankSet allowedRanks() const { return m_allowedRanks; }
    bool isPreloadPossible() const { return m_preloadPossible; }

    // What OK writes.
    // The level: a name, or "custom:" and the check list.
    QString levelSetting() const;
    // The heap-check interval, or -1 when off.
    int interval() const;
    // The library to preload, or a null text for none. OK writes it only
    // while the Preload box can be changed.
    QString preload() const;
    // "check-guard-top" or "check-guard-bottom" and ",guard-pages=N", or a
    // null text when guard pages are off.
    QString guardPageOptions() const;
    // All ranks unless only some are chosen; a choice that covers every
    // allowed rank is all ranks too, so that later processes are included.
    ProcessRankSet subset() const;
    bool backtracesEnabled() const;
    bool memoryThresholdEnabled() const;
    int memoryThreshold() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    void setSelected(const QString &level);
    void setInterval(int interval);
    void setPreload(const QString &preload);
    void setMemoryThresholdEnabled(bool enabled);
    void setMemoryThreshold(int threshold);
    void setGuardPageOptions(const QString &text);
    void setBacktracesEnabled(bool enabled);
    void setSubset(const ProcessRankSet &subset);

    void accept() override;
    void reject() override;
    // Shows the check list of the chosen level unless it is a custom one.
    void recalculate();
    void setAllToolTips();

private slots:
    void levelChanged(int value);
    void checksEdited(const QString &text);
    void moreDetailsLinkActivated(const QString &link);
    void helpRequested();

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void fillLibraryTypes(bool cudaActive);
    void connectFollowers();
    void loadConfiguration();
    // The note on preloading under the library choice.
    void showPreloadNote();
    void fitToScreen();
    // The main GUI's flag that a debugging session runs.
    static bool isSessionActive();
    // The subset widget's ranks are absolute in express launch mode
    // without a session.
    static bool ranksAreAbsolute();

    std::unique_ptr<Ui::MemoryDebuggerOptions> ui;
    ProcessRankSet m_allowedRanks;
    bool m_preloadPossible = true;
    bool m_fitted = false;
    // OK writes the subset as shown: the user changed its tick or ranks, or
    // it could not show the stored one.
    bool m_subsetAsShown = false;
    QMap<int, QString> m_levelByPosition;
    QMap<QString, int> m_positionByLevel;
    QString m_recommended;
    QString m_cNoThreads;
    QString m_cThreads;
    QString m_cxxNoThreads;
    QString m_cxxThreads;
};
