#include "profiler/gui/stacks/multisamplepsvmodelprogresswidget.h"

#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/progressobject.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"

#include <QTimer>
#include <QVBoxLayout>

MultiSamplePSVModelProgressWidget::MultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *progress,
                                                                     QWidget *parent, bool console)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_progress(progress)
{
    Q_UNUSED(console);
    setObjectName(QStringLiteral("MultiSamplePSVModelProgressWidget"));
    auto *layout = new QVBoxLayout(this);
    m_samples = new ProgressWidget(tr("Collecting aggregate samples..."), this);
    m_calculating = new ProgressWidget(tr("Calculating..."), this);
    layout->addWidget(m_samples);
    layout->addWidget(m_calculating);
    if (progress) {
        m_samples->setProgressObject(progress->samplesProgress());
        m_calculating->setProgressObject(progress->calculatingProgress());
        // The progress object goes when the build ends; so does the window.
        connect(progress, &QObject::destroyed, this, &QObject::deleteLater);
    } else {
        deleteLater();
    }
    adjustSize();
}

MultiSamplePSVModelProgressWidget::~MultiSamplePSVModelProgressWidget() = default;

void MultiSamplePSVModelProgressWidget::startTimer()
{
    QTimer::singleShot(500, this, [this]() {
        if (m_progress)
            show();
    });
}
