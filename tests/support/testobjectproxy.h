#pragma once

// A proxy of the portal's test service ("TestObjectImpl") that records the
// far signals it receives.
//
// Header-only: the test-support library does not link the portal library,
// every test that uses this does.

#include "portal/portalobject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

class TestObjectProxy : public PortalObject
{
public:
    explicit TestObjectProxy(Portal *portal) : PortalObject(portal) { createFarObject("TestObjectImpl"); }
    ~TestObjectProxy() override { releaseFarObject(); }
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override
    {
        received << qMakePair(signature, arguments);
    }
    QList<QPair<QString, QVariantList>> received;
};
