#pragma once

// The MPI section of the run dialog: the implementation (with a button to
// change it), the launcher's arguments, and the job size: processes, nodes,
// processes per node (with a chain that links processes and nodes so that
// editing one recomputes the other) and MPC tasks; in the profiler, the
// ranks to profile. In express launch it shows only the launcher command
// line given on the command line, read-only.
//
// What is shown follows the launch modes of the configuration and the
// configured implementation's description, read afresh at each use; in
// queue-submission mode the queue template decides which values are
// required. The values live in the configuration: the host fills the
// section with readConfig and writes it back with updateConfig. The section
// neither validates the values nor starts anything. GUI thread only.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class KyrConfig;
class MPIVersionInfo;
class QCheckBox;
class QSpacerItem;
class QSpinBox;

namespace Ui {
class MPIConfigurationWidget;
}

class MPIConfigurationWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MPIConfigurationWidget)

public:
    explicit MPIConfigurationWidget(QWidget *parent = nullptr);
    ~MPIConfigurationWidget() override;

    void readConfig();
    void updateConfig();
    // The one-line summary (HTML) for the host's MPI panel; sectionOff when
    // the panel's own check box is shown and unchecked.
    QString summaryText(bool sectionOff) const;
    // Enters or leaves queue-submission mode and refreshes the section.
    void setQueueMode(bool on);
    // Applies the run settings "np" and "ppn".
    void applyArguments(const QVariantMap &settings);

    // The numbers as a launch takes them: 0 for a value that is not used.
    int mpcTaskCount() const;
    int processCount() const;
    int nodeCount() const;
    int procsPerNodeCount() const;
    int numProcValue() const;
    void setNumProcValue(int count);

    QString mpirunArgumentsText() const;
    void setMpirunArgumentsText(const QString &text);
    QString mpirunArgumentsLabelText() const;
    QString mpirunCommandText() const;
    // The profiler's rank selection does not read (whatever its check box).
    bool hasInvalidProfiledRanks() const;

    bool isLinked() const { return mLinked; }

signals:
    void summaryTextNeedsUpdate();
    void configButtonClicked();

public slots:
    void configChanged();
    void numMpcTasksChanged(int newNumTasks);
    void onUseNumProcsToggled();
    void onUseNumNodesToggled();
    void onUseProcsPerNodeToggled();
    void calculateAndApplyNumNodesIfNecessary();
    void calculateAndApplyNumProcsIfNecessary();
    void onLinkProcsAndNodesButtonClicked();

private:
    static KyrConfig &config();
    static MPIVersionInfo versionInfo();
    static bool isExpressLaunch();
    static bool isManualLaunch();
    static bool isNoMpi(const MPIVersionInfo &info);

    bool isNumProcsRequired() const;
    bool isNumNodesRequired() const;
    bool isProcsPerNodeRequired() const;
    bool isNumProcsShown() const;
    bool isNumNodesShown() const;
    bool isProcsPerNodeShown() const;
    bool isNumProcsUsed() const;
    bool isNumNodesUsed() const;
    bool isProcsPerNodeUsed() const;

    // Reads which job-size tags the configured queue template uses; false
    // when the template cannot be found or read.
    bool readQueueTemplateTags();
    void updateFieldVisibility();
    void relayoutJobSizeTable();
    static void setRowRequired(QWidget *checkBox, QWidget *label, bool required);
    // A required value shows its row's label, an optional one its check box.
    void setNumProcsRequired(bool required);
    void setNumNodesRequired(bool required);
    void setProcsPerNodeRequired(bool required);

    bool canLink() const;
    void setLinked(bool linked);
    void setLinkControlsEnabled(bool enabled);
    void setFieldsEnabled(bool enabled, const QList<QWidget *> &widgets);
    // Sets a spin box with its signals blocked (the blocked state restored).
    static void setQuietly(QSpinBox *box, int value);

    // The job-size rows in column order, and the sets the linking uses.
    QList<QWidget *> mpcRow() const;
    QList<QWidget *> numProcsRow() const;
    QList<QWidget *> numNodesRow() const;
    QList<QWidget *> procsPerNodeRow() const;
    QList<QWidget *> linkWidgets() const;
    QList<QSpinBox *> jobSizeSpinBoxes() const;
    QList<QCheckBox *> useCheckBoxes() const;

    std::unique_ptr<Ui::MPIConfigurationWidget> ui;
    bool mQueueMode = false;
    bool mQueueNeedsNumProcs = false;
    bool mQueueNeedsNumNodes = false;
    bool mQueueNeedsProcsPerNode = false;
    bool mLinked = false;
    // The grid's spacer, kept by the grid.
    QSpacerItem *m_jobSizeSpacer = nullptr;
};
