#pragma once

// The metrics section of the profiler's run dialog: a check-box tree of
// the installed metric groups and their metrics, read from the far side,
// in which the user chooses what the next run collects. Metrics that must
// always be collected stay checked; the defaults or the state at the start
// of the session can be restored.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class DefaultMetricDefinitionsReader;
class MetricDefinitions;
class QMenu;
class QPoint;

class MetricsEnabler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(MetricsEnabler)

public:
    class MetricGroupItem : public QTreeWidgetItem
    {
    public:
        MetricGroupItem(const QString &name, const QString &description);
        ~MetricGroupItem() override;
        QString description;
    };

    class MetricItem : public QTreeWidgetItem
    {
    public:
        MetricItem(MetricGroupItem *group, const QString &text, const QString &description,
                   const QString &enabledMode);
        ~MetricItem() override;
        QString description;
        QString defaultEnabledMode;
        QString sessionEnabledMode;
    };

    // Takes ownership of the three widgets, which the run dialog lays out.
    MetricsEnabler(QTreeWidget *tree, QLabel *descriptionLabel, QPlainTextEdit *errorText);
    ~MetricsEnabler() override;

    void setEnabledMetrics(const QStringList &ids);
    void setDisabledMetrics(const QStringList &ids);
    // Over every metric item (a metric in two groups counts twice).
    QStringList enabledMetrics() const;
    QStringList disabledMetrics() const;

signals:
    // The tree was filled afresh from the definitions, every metric at its
    // default: whoever keeps the user's choice applies it again.
    void metricsListed();

public slots:
    void loadMetricXMLs();
    void populateMetricsList(const MetricDefinitions &definitions);
    void loadXMLsFailed(const QString &error);
    void itemChanged(QTreeWidgetItem *item, int column);
    void restoreDefaults();
    void restoreSession();
    void updateDescriptionLabel();
    void displayContextMenu(const QPoint &point);

private:
    void restore(bool useDefaults);
    MetricItem *firstItemOf(const QString &id) const;
    void setSessionMode(const QString &id, const QString &mode);

    DefaultMetricDefinitionsReader *m_reader = nullptr;
    // Owned; the run dialog lays them out and may delete them with itself.
    QPointer<QTreeWidget> m_tree;
    QPointer<QLabel> m_descriptionLabel;
    QPointer<QPlainTextEdit> m_errorText;
    QMenu *m_contextMenu = nullptr;
    QMap<MetricItem *, QString> m_metricItems;
    const QString m_enabledByDefaultText = tr("enabled by default");
    const QString m_disabledByDefaultText = tr("disabled by default");
    const QString m_alwaysEnabledText = tr("<b>always enabled</b>");
    QStringList m_hiddenGroups;
};
