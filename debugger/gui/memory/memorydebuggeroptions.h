#pragma once

// The modal "Memory Debugging Options" dialog: whether and which allocator
// library is preloaded and the guard pages around allocated blocks. It
// reads the settings from the configuration when it opens and writes them
// back on OK.

#include "common/processset.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QSpinBox;

class MemoryDebuggerOptions : public QDialog
{
    Q_OBJECT

public:
    MemoryDebuggerOptions(const ProcessRankSet &allowedRanks, QWidget *parent, bool cudaActive,
                          bool preloadPossible);

    ProcessRankSet allowedRanks() const { return m_allowedRanks; }
    bool isPreloadPossible() const { return m_preloadPossible; }
    // The library to preload, or a null text for none.
    QString preload() const;
    // "check-guard-top" or "check-guard-bottom" and ",guard-pages=N", or a
    // null text when guard pages are off.
    QString guardPageOptions() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    void setPreload(const QString &preload);
    void setGuardPageOptions(const QString &text);
    void accept() override;

private slots:
    void on_buttonBox_helpRequested();

private:
    void buildForm(bool cudaActive);

    ProcessRankSet m_allowedRanks;
    bool m_preloadPossible = true;
    QCheckBox *m_preload = nullptr;
    QComboBox *m_libraryType = nullptr;
    QCheckBox *m_guardPagesEnabled = nullptr;
    QComboBox *m_guardPageLocation = nullptr;
    QSpinBox *m_guardPageCount = nullptr;
};
