#pragma once

// The front end's controller for choosing where the tool runs and for
// answering reverse-connect requests.
//
// It computes the entries of the connection chooser ("Off", "Go back to
// ..." for a tunnelled connection, "Configure...", the configured
// connections), tells which one is current and acts on the user's choice
// through the remote launch manager and the configuration. While reverse
// connect is on it receives the requests that the current portal's
// session-launch service finds, asks the user to accept or reject each one
// and starts the connection for an accepted request. What a request file
// says (host, command line, file name) is shown as plain text.

#include "launch/values/reverseconnectrequest.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class MorvaneTool;
class Portal;
class QMessageBox;
class QPushButton;

class RemoteLaunchUiLogic : public QObject
{
    Q_OBJECT

public:
    enum ItemRole { Off = 0, GoBack = 1, Configure = 2, Current = 3, FirstConnection = 4, EndOfConnections = 5 };

    explicit RemoteLaunchUiLogic(QObject *parent = nullptr);
    ~RemoteLaunchUiLogic() override;

    void setPortal(Portal *portal);
    Portal *portal() const { return m_portal.data(); }
    void setReverseConnectEnabled(bool enable);
    bool isReverseConnectEnabled() const { return m_reverseConnectEnabled; }
    ReverseConnectRequestList pendingRequests() const { return m_pendingRequests; }

    // The chooser's entries; a null string stands for a separator.
    QStringList items() const { return m_items; }
    int currentIndex() const { return itemIndexOf(Current); }
    int itemIndexOf(ItemRole role) const { return m_itemIndexByRole.value(role, -1); }

    // Whether the portal came by reverse connect: a remote portal that runs
    // through a tunnel, or one held while remote launch is off.
    static bool isForwarded(Portal *portal);

    // The first paragraph shown for a request of the status (1 to 5).
    static QString statusText(const ReverseConnectRequest &request);
    // The message box text for a request whose tool is `tool` (null: none).
    static QString requestText(const ReverseConnectRequest &request, MorvaneTool *tool);

    // The buttons of a request's message box, and the tool it is for.
    struct RequestBoxButtons
    {
        MorvaneTool *tool = nullptr;
        QPushButton *reject = nullptr;
        QPushButton *help = nullptr;
        // Null for a request that can only be rejected.
        QPushButton *accept = nullptr;
    };
    // Fills the box for the request: title, text, icon and buttons. A
    // complete request for a tool that is not registered is marked so first.
    static RequestBoxButtons fillRequestMessageBox(QMessageBox &box, ReverseConnectRequest &request);

    static const char *const helpPage;

signals:
    void changed();
    void configureClicked();
    void launchAssistant(const QString &page);

public slots:
    void clicked(int itemIndex);
    void enableReverseConnect() { setReverseConnectEnabled(true); }
    void disableReverseConnect() { setReverseConnectEnabled(false); }
    void onReverseConnectionsAvailable(const ReverseConnectRequestList &list);
    void showReverseConnectRequests();
    void update();

private:
    // Shows one request; true when the user accepted it and it was passed on.
    bool handleRequest(ReverseConnectRequest request);

    bool m_reverseConnectEnabled = false;
    ReverseConnectRequestList m_pendingRequests;
    QPointer<Portal> m_portal;
    QStringList m_items;
    QMap<int, int> m_itemIndexByRole;
};
