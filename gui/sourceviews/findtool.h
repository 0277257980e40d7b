#pragma once

// Proxy of a far "FindToolImpl": searches a list of files on the far side
// of the portal for a text or a regular expression and streams back every
// matching line, one file per turn of the far side's event loop.
//
// A search: connect to the signals, init(), then start(). start() already
// reads the first file, so its hits may arrive before it returns. Each file
// gives its hits, then one progress(); the end gives one finished(). The
// far object goes with the proxy, so deleting the proxy ends the search.

#include <QString>
#include <QStringList>

#include "portal/portalobject.h"

class FindTool : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far object on `portal`.
    explicit FindTool(Portal *portal, QObject *parent = nullptr);
    // Destroys the far object while the portal is alive.
    ~FindTool() override;

    // "progress(int,int)", "hit(QString,int,QString)" and
    // "finished(int,int,int)" are emitted again; other signatures are
    // ignored.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

signals:
    void progress(int filesRead, int fileCount);
    void hit(const QString &path, int line, const QString &text);
    void finished(int hits, int linesRead, int filesRead);

public slots:
    // Each returns whether the call reached the far object; false without a
    // call when the proxy has no far object or its portal is gone.
    virtual bool init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_);
    virtual bool start();
    virtual bool cancel();
};
