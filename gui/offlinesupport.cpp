#include "gui/offlinesupport.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "config/argparser.h"
#include "gui/logbookevent.h"
#include "gui/offlinelog.h"

#include <QMetaObject>
#include <QTimer>

OfflineSupport *OfflineSupport::instance()
{
    static OfflineSupport *support = new OfflineSupport;
    return support;
}

OfflineSupport::OfflineSupport() = default;

void OfflineSupport::addLog(OfflineLog *log)
{
    if (!log)
        return;
    log->setParent(this);
    m_logs.append(log);
}

void OfflineSupport::registerLog(OfflineLog *log)
{
    if (log)
        m_logs.append(log);
}

bool OfflineSupport::removeLog(OfflineLog *log)
{
    bool removed = false;
    for (int i = m_logs.size() - 1; i >= 0; --i) {
        if (m_logs.at(i) == log) {
            m_logs.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

QList<OfflineLog *> OfflineSupport::logs() const
{
    QList<OfflineLog *> result;
    for (const QPointer<OfflineLog> &log : m_logs) {
        if (log)
            result.append(log.data());
    }
    return result;
}

void OfflineSupport::log(const LogbookEvent *event)
{
    // A log added or removed during the dispatch does not change it.
    const QList<OfflineLog *> logs = instance()->logs();
    for (OfflineLog *log : logs)
        log->log(event);
}

void OfflineSupport::flushAll()
{
    const QList<OfflineLog *> all = logs();
    for (OfflineLog *log : all)
        log->flushPending();
}

bool OfflineSupport::isOffline()
{
    ArgParser *parser = ArgParser::instance();
    return parser && !parser->isInteractive();
}

bool OfflineSupport::isAutoActionEnabled(const QString &action)
{
    if (!isOffline())
        return false;
    const QByteArray name = QByteArray(ProductInfo::environmentPrefix) + "OFFLINE_DISABLE_AUTO" + action.toLatin1();
    return qEnvironmentVariable(name.constData()).isEmpty();
}

int OfflineSupport::offlineTimeout(const QString &name, int defaultMs)
{
    const QByteArray variable = QByteArray(ProductInfo::environmentPrefix) + "OFFLINE_" + name.toLatin1() + "_TIMEOUT";
    bool ok = false;
    const int value = qEnvironmentVariable(variable.constData()).toInt(&ok, 10);
    return ok ? value : defaultMs;
}

bool OfflineSupport::isTestMode()
{
    return envIsEnabled(envSwitchName("OFFLINE_TEST_MODE"));
}

void OfflineSupport::singleShotIfOffline(QObject *object, const char *slot, int ms)
{
    if (!object || !slot || !isOffline())
        return;
    // The slot is given as for SLOT(): its name runs up to the "(".
    QByteArray name(slot);
    if (!name.isEmpty() && (name.at(0) == '1' || name.at(0) == '2'))
        name.remove(0, 1);
    const int paren = name.indexOf('(');
    if (paren >= 0)
        name.truncate(paren);
    QPointer<QObject> guard(object);
    QTimer::singleShot(ms, object, [guard, name]() {
        if (guard)
            QMetaObject::invokeMethod(guard.data(), name.constData());
    });
}

void OfflineSupport::autoAnswerDialog(QMessageBox *box, int answer, int ms)
{
    autoAnswerDialog(static_cast<QDialog *>(box), answer, ms);
}

void OfflineSupport::autoAnswerDialog(QDialog *dialog, int answer, int ms)
{
    if (!dialog || !isOffline())
        return;
    new OfflineMessageBoxHandler(dialog, answer, ms);
}

OfflineMessageBoxHandler::OfflineMessageBoxHandler(QDialog *dialog, int answer, int ms)
    : QObject(dialog), m_answer(answer)
{
    OfflineSupport::singleShotIfOffline(this, SLOT(answer()), ms);
}

void OfflineMessageBoxHandler::answer()
{
    QDialog *dialog = qobject_cast<QDialog *>(parent());
    if (!dialog)
        return;
    if (QMessageBox *box = qobject_cast<QMessageBox *>(dialog)) {
        const LogMessage message(box);
        OfflineSupport::log(&message);
    }
    dialog->done(m_answer);
}

#include "moc_offlinesupport.cpp"
