#pragma once

// The words the profiler uses for the time and the range its views show:
// "total core time" when the whole run is selected and threads were
// sampled, "selected time" for part of a run without thread activity, and
// so on. The glyph tooltips take a pointer to it (which may be null);
// changed() tells views to rebuild their texts. GUI thread only.

#include <QObject>
#include <QString>

class ProfilerData;

class OrqNomenclature : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqNomenclature)

public:
    explicit OrqNomenclature(QObject *parent = nullptr);
    ~OrqNomenclature() override;

    // The profiler's own, created on first use, never deleted.
    static OrqNomenclature *instance();

    bool allSelected() const { return m_allSelected; }
    bool coreTime() const { return m_coreTime; }

    // "total core time", "selected core time", "total time" or "selected
    // time".
    QString timeTerm(bool capitalised) const;
    // "function", "functions", "Function" or "Functions".
    QString functionTerm(bool capitalised, bool plural) const;
    // "program" or "selected timeline region".
    QString rangeTerm(bool capitalised) const;

public slots:
    // Core time when the profile sampled threads; a null profile has none.
    void profilerDataChanged(const ProfilerData *profile, bool allSelected);

signals:
    void changed();

private:
    bool m_allSelected = false;
    bool m_coreTime = false;
};
