#pragma once

// The listening end of a reverse connection: a TCP stream server on the
// first free port of a range, announced to the far side through a request
// file, waiting for one batch node to connect. The first client's message
// stream goes to the owner, and the client is greeted with "Hello BatchNode".
//
// No request-file format is defined for this system, so a daemon without a
// request writer (see setRequestWriter) reports that it cannot announce
// itself and stops; it never ends the program.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QIODeviceXmlStream;
class QTimer;
class TcpXmlStreamServer;

class HostDaemon : public QObject
{
    Q_OBJECT

public:
    // What the request file announces.
    struct Request
    {
        QString text;
        QStringList hostAddresses;
        quint16 port = 0;
        QString cookie;
        int status = 0;
    };

    // Writes the request file for the location; on success sets *readyFile
    // to the file whose disappearance withdraws the request (may stay empty).
    // False, with the reason in *error, when it cannot be written.
    using RequestWriter = std::function<bool(const QString &location, const Request &request,
                                             QString *readyFile, QString *error)>;

    explicit HostDaemon(QObject *parent = nullptr);
    ~HostDaemon() override;

    void setRequestWriter(const RequestWriter &writer) { m_writer = writer; }
    // How often the ready file is looked for (milliseconds).
    void setPollInterval(int msecs);

    // Opens the server on the first port of `ports` that can be bound
    // (comma-separated numbers and ranges; empty: 4201-4240) and announces
    // it. A failure is reported through failed() and a warning, and leaves
    // the daemon stopped.
    void start(const QString &location, const QString &ports);
    void stop();

    bool isListening() const { return m_server != nullptr; }
    quint16 port() const { return m_request.port; }
    const Request &request() const { return m_request; }
    QString readyFile() const { return m_readyFile; }

    // The ports a text names, in the order they are tried.
    static QList<int> portsToTry(const QString &ports);
    // The variable that holds the port range: KYR_REMOTED_PORTS when set,
    // else ORQ_REMOTED_PORTS when set, else MORVANE_REMOTED_PORTS.
    static QString portSwitchName();

signals:
    void streamReady(QIODeviceXmlStream *stream);
    // The daemon could not listen or announce itself and has stopped.
    void failed(const QString &message);

private slots:
    void batchNodeConnected();
    void checkForRequestReadyFile();

private:
    void fail(const QString &message);
    void clearUp();

    TcpXmlStreamServer *m_server = nullptr;
    QString m_readyFile;
    QTimer *m_timer;
    Request m_request;
    RequestWriter m_writer;
};
