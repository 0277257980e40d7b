#include "debugger/gui/memory/memorydebuggeroptions.h"

#include "config/kyrconfig.h"
#include "debugger/gui/memory/guardpageoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

MemoryDebuggerOptions::MemoryDebuggerOptions(const ProcessRankSet &allowedRanks, QWidget *parent, bool cudaActive,
                                             bool preloadPossible)
    : QDialog(parent), m_allowedRanks(allowedRanks), m_preloadPossible(preloadPossible)
{
    setObjectName(QStringLiteral("MemoryDebuggerOptions"));
    setWindowTitle(tr("Memory Debugging Options"));
    buildForm(cudaActive);
    KyrConfig *config = KyrConfig::instance();
    setPreload(config ? config->memoryDebuggingPreload() : QString());
    setGuardPageOptions(config ? config->memoryDebuggingGuardPageOptions() : QString());
}

void MemoryDebuggerOptions::buildForm(bool cudaActive)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_preload = new QCheckBox(tr("Preload the memory debugging library"), this);
    m_preload->setObjectName(QStringLiteral("mPreload"));
    form->addRow(m_preload);
    m_libraryType = new QComboBox(this);
    m_libraryType->setObjectName(QStringLiteral("mLibraryType"));
    m_libraryType->addItem(tr("Recommended"), QStringLiteral("dmallocthcxx"));
    if (!cudaActive) {
        m_libraryType->addItem(tr("C/Fortran, no threads"), QStringLiteral("dmalloc"));
        m_libraryType->addItem(tr("C/Fortran, threads"), QStringLiteral("dmallocth"));
        m_libraryType->addItem(tr("C++, no threads"), QStringLiteral("dmallocxx"));
        m_libraryType->addItem(tr("C++, threads"), QStringLiteral("dmallocthcxx"));
    }
    form->addRow(tr("Language:"), m_libraryType);
    connect(m_preload, &QCheckBox::toggled, m_libraryType, &QWidget::setEnabled);

    m_guardPagesEnabled = new QCheckBox(tr("Add guard pages to detect out of bounds heap access"), this);
    m_guardPagesEnabled->setObjectName(QStringLiteral("mGuardPagesEnabled"));
    form->addRow(m_guardPagesEnabled);
    m_guardPageCount = new QSpinBox(this);
    m_guardPageCount->setObjectName(QStringLiteral("mGuardPageCount"));
    m_guardPageCount->setRange(1, 99999);
    form->addRow(tr("Guard pages:"), m_guardPageCount);
    m_guardPageLocation = new QComboBox(this);
    m_guardPageLocation->setObjectName(QStringLiteral("mGuardPageLocation"));
    m_guardPageLocation->addItems({tr("After"), tr("Before")});
    form->addRow(tr("Add guard pages:"), m_guardPageLocation);
    for (QWidget *follower : {static_cast<QWidget *>(m_guardPageCount), static_cast<QWidget *>(m_guardPageLocation)})
        connect(m_guardPagesEnabled, &QCheckBox::toggled, follower, &QWidget::setEnabled);
    layout->addLayout(form);

    auto *buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &MemoryDebuggerOptions::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    QMetaObject::connectSlotsByName(this);
}

void MemoryDebuggerOptions::setPreload(const QString &preload)
{
    m_preload->setChecked(m_preloadPossible && !preload.isEmpty());
    m_preload->setEnabled(m_preloadPossible);
    const int index = m_libraryType->findData(preload);
    if (index >= 0)
        m_libraryType->setCurrentIndex(index);
    m_libraryType->setEnabled(m_preload->isChecked());
}

QString MemoryDebuggerOptions::preload() const
{
    return m_preload->isChecked() ? m_libraryType->currentData().toString() : QString();
}

void MemoryDebuggerOptions::setGuardPageOptions(const QString &text)
{
    const GuardPageOptions options(text);
    m_guardPagesEnabled->setChecked(options.enabled);
    m_guardPageLocation->setCurrentIndex(options.checkTop == 1 ? 0 : 1);
    m_guardPageCount->setValue(options.pageCount);
    m_guardPageCount->setEnabled(options.enabled);
    m_guardPageLocation->setEnabled(options.enabled);
}

QString MemoryDebuggerOptions::guardPageOptions() const
{
    if (!m_guardPagesEnabled->isChecked())
        return QString();
    const QString place =
        m_guardPageLocation->currentIndex() == 0 ? QStringLiteral("check-guard-top") : QStringLiteral("check-guard-bottom");
    return place + QStringLiteral(",guard-pages=") + m_guardPageCount->text();
}

void MemoryDebuggerOptions::accept()
{
    if (KyrConfig *config = KyrConfig::instance()) {
        config->setMemoryDebuggingPreload(preload());
        config->setMemoryDebuggingGuardPageOptions(guardPageOptions());
    }
    QDialog::accept();
}

void MemoryDebuggerOptions::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/memory_debugging_kyr/memory_debugging_options.html#memory-debugging-options"));
}
