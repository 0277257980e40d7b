#pragma once

// Offers, at the start of a session restored from one whose ranks were
// relabelled, to relabel the new job's ranks with the same expression, to
// open the cross-process comparison window, or to leave the ranks as they
// are. The dialog only records the choice; its owner acts on it.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class RelabelRanksDialog : public QDialog
{
    Q_OBJECT

public:
    // The choices, each recorded by its button before the dialog accepts.
    enum Choice {
        LeaveRanks = 0,
        RelabelSame = 1,
        OpenComparison = 2,
    };

    RelabelRanksDialog(const QString &expression, QWidget *parent);

    int choice() const { return m_choice; }
    QString expression() const { return m_expression; }

signals:
    void launchAssistant(const QString &page);

private slots:
    void relabelSame();
    void openComparison();
    void leaveRanks();
    void showHelp();

private:
    void choose(int choice);

    QString m_expression;
    int m_choice = LeaveRanks;
    QLabel *m_label = nullptr;
    QPushButton *m_auto = nullptr;
};
