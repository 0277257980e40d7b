#pragma once

// The profiler's progress reply: how many sampling processes are loading,
// stopped, analysing and finished, a progress amount summed over them and
// the highest system memory usage reported. Parts of the job add up.

#include "protocol/replies/responseadaptor.h"

class ProfilerProgressResponse : public ResponseAdaptor<ProfilerProgressResponse>
{
public:
    ProfilerProgressResponse();
    // One process's reply: kind 0 stopped, 1 loading (and stopped), 2
    // analysing, 3 reports the memory figure, 4 finished; any other kind
    // only carries the progress.
    ProfilerProgressResponse(int kind, int progress, qint16 sysMemUsage);
    ~ProfilerProgressResponse() override;

    qint32 loading() const { return m_loading; }
    qint32 stopped() const { return m_stopped; }
    qint32 analysing() const { return m_analysing; }
    qint32 finished() const { return m_finished; }
    qint64 progress() const { return m_progress; }
    qint16 sysMemUsage() const { return m_sysMemUsage; }

    // Missing or malformed attributes read as 0; reading always succeeds.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool mergeTyped(const Command *command, ProfilerProgressResponse *other) override;

private:
    qint32 m_loading = 0;
    qint32 m_stopped = 0;
    qint32 m_analysing = 0;
    qint32 m_finished = 0;
    qint64 m_progress = 0;
    qint16 m_sysMemUsage = 0;
};
