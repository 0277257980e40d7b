#pragma once

// The backend reply "gpu devices": the GPU devices the processes see, each a
// set of named attributes kept sorted by name. "ids" holds the device
// numbers and "ranks" the reporting processes, both as range text;
// "name" is "kyr-no-device" for a process without a device. Merged replies
// list each device once with the union of its ranks, ordered by lowest rank
// and then lowest device number.
//
// Document form: one element per device (written "device") whose
// attributes are the device's.

#include "common/processset.h"
#include "protocol/replies/response.h"

#include <QList>
#include <QMap>
#include <QString>

class GpuDeviceResponse : public Response
{
public:
    typedef QMap<QString, QString> Attributes;

    GpuDeviceResponse();
    ~GpuDeviceResponse() override;

    // With `combineIds`, a device equal to a listed one but for "ids" and
    // "ranks" adds its ids to that one instead of being listed.
    void addDevice(const Attributes &attributes, bool combineIds);

    int deviceCount() const { return m_devices.size(); }
    const QList<Attributes> &devices() const;
    QString attribute(int device, const QString &name) const;
    Attributes attributesWithoutRanks(int device) const;
    ProcessSet deviceIds(int device) const;
    ProcessSet deviceRanks(int device) const;
    bool isNoDevice(int device) const;

    bool merge(const Command *command, Response *other) override;
    bool fromDocument(QDomElement element) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    // Writes the rank sets back into the devices' "ranks" texts when a merge
    // has changed them since.
    void refreshRankTexts() const;

    // The devices' attributes; their "ranks" texts are brought up to date
    // from m_ranks only when read, so merging one process into a device of
    // many fragmented ranks does not rewrite the whole text every time.
    mutable QList<Attributes> m_devices;
    QList<ProcessSet> m_ranks;
    mutable bool m_rankTextsStale = false;
};
