#pragma once

// What the comparison tests share: the comparison actor with its window
// over a session of the scripted launch side, the variables replies the
// backend gives a comparison, and a reader of the commands it was sent.

#include "modelsession.h"

#include "debugger/gui/variables/cpcactor.h"
#include "debugger/gui/variables/cpcitemmodel.h"
#include "debugger/gui/variables/kyrcpcwidget.h"

#include <QComboBox>
#include <QDomDocument>
#include <QMap>
#include <QPair>
#include <QPushButton>
#include <QTableView>
#include <QXmlStreamWriter>

#include <memory>

namespace ComparisonTesting {

// One distinct value and the processes (or threads) that hold it.
typedef QPair<QString, QString> Held;

// A "variables" reply to the command `uid` of `commandName` from `nodes`,
// one variable "x" with these values; `count`, when not negative, adds
// statistics of that many values.
inline QString variablesReply(const QString &commandName, int uid, const QString &nodes, const QList<Held> &values,
                              int count = -1, const QString &holders = QStringLiteral("ranks"))
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("response"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("variables"));
    writer.writeAttribute(QStringLiteral("command"), commandName);
    writer.writeAttribute(QStringLiteral("uid"), QString::number(uid));
    writer.writeAttribute(QStringLiteral("nodes"), nodes);
    writer.writeStartElement(QStringLiteral("variable"));
    writer.writeTextElement(QStringLiteral("name"), QStringLiteral("x"));
    for (const Held &value : values) {
        writer.writeStartElement(QStringLiteral("value"));
        writer.writeAttribute(holders, value.second);
        writer.writeTextElement(QStringLiteral("type"), QStringLiteral("int"));
        writer.writeTextElement(QStringLiteral("scalar"), value.first);
        writer.writeEndElement();
    }
    if (count >= 0) {
        writer.writeStartElement(QStringLiteral("statistics"));
        writer.writeTextElement(QStringLiteral("count"), QString::number(count));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return text;
}

// The parameters of a command text, by name.
inline QMap<QString, QString> parameters(const QString &commandText)
{
    QDomDocument document;
    document.setContent(commandText);
    QMap<QString, QString> found;
    const QDomElement command = document.documentElement();
    for (QDomElement p = command.firstChildElement(QStringLiteral("parameter")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("parameter")))
        found.insert(p.attribute(QStringLiteral("name")), p.text());
    return found;
}

// The actor and its window over a session of `processes` processes, all in
// the current group; message boxes are answered from `answers` (Ok when
// they run out) and noted.
class ComparisonSession
{
public:
    explicit ComparisonSession(int processes) : session(processes, true), actor(std::make_unique<CPCActor>(nullptr))
    {
        window()->setMessageBoxFunction(
            [this](QMessageBox::Icon, const QString &title, const QString &text, QMessageBox::StandardButtons) {
                boxes << title + QLatin1String(": ") + text;
                return answers.isEmpty() ? int(QMessageBox::Ok) : int(answers.takeFirst());
            });
    }
    ~ComparisonSession()
    {
        if (session.system)
            session.system->cancelOutstandingCommands(VProcess::allProcesses());
        actor.reset();
    }

    KyrCPCWidget *window() const { return actor->widget(); }
    CPCItemModel *model() const { return actor->model(); }
    QTableView *table() const { return window()->tableView(); }
    int mark() const { return session.far->sent.size(); }
    // The commands of that name sent from `from` on.
    QList<SentText> sentSince(int from, const QString &name) const
    {
        QList<SentText> found;
        for (int i = from; i < session.far->sent.size(); ++i) {
            if (session.far->sent.at(i).name == name)
                found << session.far->sent.at(i);
        }
        return found;
    }
    // Starts comparing `expression` from the window, as the Compare button.
    void compare(const QString &expression)
    {
        actor->setExpressionText(expression);
        actor->startComparison();
    }
    // The rows the view shows are read, as a paint of the table would.
    void drawTable() const
    {
        table()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    void reply(const QString &text) const
    {
        session.far->playText(text);
    }

    ModelSession session;
    std::unique_ptr<CPCActor> actor;
    QStringList boxes;
    QList<QMessageBox::StandardButton> answers;
};

} // namespace ComparisonTesting
