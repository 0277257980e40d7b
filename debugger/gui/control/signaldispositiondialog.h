#pragma once

// Lets the user choose, per known signal of the target system, whether the
// debuggers stop the process, ignore the signal or keep their default.
// The choices are a map from a signal's short name to "stop" or "ignore";
// a signal not in the map keeps its default.

#include <QDialog>
#include <QMap>
#include <QString>

class QComboBox;
class QTreeWidget;

class SignalDispositionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SignalDispositionDialog(QWidget *parent = nullptr);

    void setDispositions(const QMap<QString, QString> &dispositions);
    // The edited map. Entries for signals the list does not show are kept.
    QMap<QString, QString> dispositions() const;

    QTreeWidget *treeView() const { return m_treeView; }
    // The action chooser of a row: 0 default, 1 stop, 2 ignore.
    QComboBox *actionEditor(int row) const;

signals:
    void launchAssistant(const QString &page);

private slots:
    void on_buttonBox_helpRequested();

private:
    void fillRows();

    QMap<QString, QString> m_dispositions;
    QTreeWidget *m_treeView = nullptr;
};
