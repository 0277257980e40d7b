#pragma once

// The controller behind one array viewer window, made per request to view
// an array with the expression to show. It owns its window and lives until
// the session ends.

#include <QObject>
#include <QString>

#include <memory>

class QDialog;
class QLineEdit;
class QWidget;

class MDArrayActor : public QObject
{
    Q_OBJECT

public:
    MDArrayActor(QWidget *parent, const QString &expression);
    ~MDArrayActor() override;

    QString expression() const;
    QDialog *viewer() const { return m_viewer.get(); }
    void show();

signals:
    void launchAssistant(const QString &page);
    void compareAcrossProcesses(const QString &expression);

public slots:
    // The session ends: the window goes with the actor.
    void sessionTerminating();

private:
    std::unique_ptr<QDialog> m_viewer;
    QLineEdit *m_expression = nullptr;
};
