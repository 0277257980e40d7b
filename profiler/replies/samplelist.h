#pragma once

// The samples of a run as they arrive block by block: an owning list of
// Sample pointers. Whatever is still in it when it is destroyed is deleted;
// takeAll() hands every sample on and leaves the list empty.

#include "profiler/data/sample.h"

#include <QList>

class SampleList
{
public:
    SampleList() = default;
    SampleList(const SampleList &) = delete;
    SampleList &operator=(const SampleList &) = delete;
    ~SampleList() { qDeleteAll(m_samples); }

    void append(Sample *sample) { m_samples.append(sample); }
    void reserve(int n) { m_samples.reserve(n); }
    int size() const { return m_samples.size(); }
    bool isEmpty() const { return m_samples.isEmpty(); }
    Sample *at(int i) const { return m_samples.at(i); }
    // The caller owns the samples returned.
    QList<Sample *> takeAll()
    {
        QList<Sample *> samples;
        samples.swap(m_samples);
        return samples;
    }

private:
    QList<Sample *> m_samples;
};
