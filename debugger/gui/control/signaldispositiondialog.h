#pragma once

// "Signal Handling": per known signal of the target system, whether the
// debuggers stop the process, ignore the signal or keep their default. The
// choices are a map from a signal's short name to "stop" or "ignore"; a
// signal not in the map keeps its default, and entries for signals the
// table does not show are kept as they are.

#include <QDialog>
#include <QMap>
#include <QString>

class QComboBox;
class QTreeView;
class SignalDispositionModel;

class SignalDispositionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SignalDispositionDialog(QWidget *parent = nullptr);

    void setDispositions(const QMap<QString, QString> &dispositions);
    QMap<QString, QString> dispositions() const;

    QTreeView *treeView() const { return m_treeView; }
    SignalDispositionModel *model() const { return m_model; }
    // The action chooser of a row, opened when no editor is open there.
    QComboBox *actionEditor(int row) const;

signals:
    void launchAssistant(const QString &page);

private slots:
    void helpRequested();

private:
    QTreeView *m_treeView = nullptr;
    SignalDispositionModel *m_model = nullptr;

    Q_DISABLE_COPY(SignalDispositionDialog)
};
