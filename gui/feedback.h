#pragma once

// The warnings that currently stand against a dialog's input, each under a
// key chosen by the dialog (one key per kind of problem). While any warning
// stands, the bound widgets (typically the OK button) are disabled; the
// summary widget shows the most recent one.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QWidget;

class Feedback : public QObject
{
    Q_OBJECT

public:
    explicit Feedback(QObject *parent = nullptr);

    // Raises (active) or clears the warning of the key and returns
    // `active`. The same message again keeps its place; a new message moves
    // the warning to the end, where it is the one shown. Always emits
    // changed().
    bool setWarning(const QString &key, bool active, const QString &message);
    // Emits changed() only when there was a warning of the key.
    void removeWarning(const QString &key);
    // The widget is enabled exactly while no warning stands.
    void bindEnabled(QWidget *widget);

    bool isEmpty() const { return m_entries.isEmpty(); }
    // The message of the most recent warning; empty when none stands.
    QString lastMessage() const { return m_entries.isEmpty() ? QString() : m_entries.last().second; }

signals:
    void changed(bool empty);

private:
    int indexOf(const QString &key) const;

    QList<QPair<QString, QString>> m_entries;  // key, message; oldest first
};
