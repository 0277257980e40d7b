#pragma once

// The threads of one process (the backend's "threads" reply): the threads
// in the order received, the index of the current one and the number of
// hidden threads. The reply owns its threads. Threads replies of several
// processes are never merged.

#include "protocol/replies/response.h"
#include "protocol/replies/threadresponse.h"

#include <QVector>

class ThreadsResponse : public Response
{
public:
    ThreadsResponse();
    ThreadsResponse(const ThreadsResponse &) = delete;
    ThreadsResponse &operator=(const ThreadsResponse &) = delete;
    ~ThreadsResponse() override;

    // Appends a thread, which the reply then owns; returns its index.
    int addThread(ThreadResponse *thread);
    int count() const { return m_threads.size(); }
    // The thread at the index, or null outside the list.
    ThreadResponse *at(int index) const;
    // The thread at the current index, or null when the index is outside
    // the list.
    ThreadResponse *current() const;
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    bool hasGpuThreads() const;
    int hiddenCount() const { return m_hiddenCount; }

    // Keeps nested "thread" replies; anything else is not kept.
    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override;
    // "active" and "hidden_count" of the reply element.
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QVector<ThreadResponse *> m_threads;
    int m_currentIndex = 0;
    int m_hiddenCount = 0;
};
