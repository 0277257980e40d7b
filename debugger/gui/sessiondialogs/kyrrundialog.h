#pragma once

// The debugger's run dialog: the run dialog following the session state,
// with the memory-debugging section's summary, its settings taken from a
// run-settings map and its link to the memory-debugging options, and the
// CUDA, ROCm and memory-debugging sections kept consistent: CUDA and ROCm
// exclude each other, and CUDA with memory debugging needs a memory
// debugging library with thread support.

#include "debugger/gui/sessiondialogs/morphablerun.h"

#include <QPointer>

class MainGUI;

class KyrRunDialog : public MorphableRun
{
    Q_OBJECT

public:
    KyrRunDialog(MainGUI *mainGUI, QWidget *parent);

    MainGUI *mainGUI() const;

public slots:
    void applyRunSettings(const QVariantMap &settings) override;
    void configChanged(const QString &what) override;
    void configChanged() override;
    void updateMemoryDebuggingSummaryText() override;

private slots:
    // Runs when the CUDA or the memory-debugging section is checked.
    void checkMemoryLanguage(bool checked);
    void onCudaChecked(bool checked);
    void onRocmChecked(bool checked);

private:
    // Guarded: null once the main GUI is destroyed.
    QPointer<MainGUI> mMainGUI;
};
