#pragma once

// The far side's verdict on a launcher command line.

#include <QDataStream>
#include <QMetaType>
#include <QString>

class ExpressLaunchDetectionResult
{
public:
    enum Status {
        Refused = 0,     // the command line is refused; message says why
        NotLauncher = 1, // the first argument is not a launcher command
        ExpressLaunch = 2 // an express launch of a supported MPI implementation
    };

    ExpressLaunchDetectionResult() = default;
    ExpressLaunchDetectionResult(qint32 status, const QString &message) : m_status(status), m_message(message) {}

    qint32 status() const { return m_status; }
    void setStatus(qint32 status) { m_status = status; }
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

    bool operator==(const ExpressLaunchDetectionResult &other) const
    {
        return m_status == other.m_status && m_message == other.m_message;
    }

private:
    qint32 m_status = 0;
    QString m_message;
};

// The status as a 32-bit integer, then the message.
QDataStream &operator<<(QDataStream &stream, const ExpressLaunchDetectionResult &result);
QDataStream &operator>>(QDataStream &stream, ExpressLaunchDetectionResult &result);

Q_DECLARE_METATYPE(ExpressLaunchDetectionResult)
