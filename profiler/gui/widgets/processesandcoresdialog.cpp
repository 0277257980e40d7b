/*
 * Shows how many nodes, processes and cores a profile covers, and lets the user choose the cores
 * per process to show data for. Setters put the caller's numbers into labels or members;
 * updateNumTotalCores() multiplies the spin box value by the process count, and updateGuessText()
 * rebuilds the explanation from the recorded, configured, maximum and per-node counts.
 * setNumProcesses() and setRecordedCoresPerProcess() refresh neither derived text, so they belong
 * before a setter that does, such as setCoresPerProcess() for the total and
 * setConfiguredCoresPerProcess() for the explanation. The caller reads the choice back with
 * coresPerProcess().
 */
#include "profiler/gui/widgets/processesandcoresdialog.h"

#include "common/texthelpers.h"
#include "debugger/gui/nomenclature/nomenclature.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <QtGlobal>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *created = new QLabel(text, parent);
    created->setObjectName(QLatin1String(name));
    return created;
}

// Takes 64 bits because the total over all processes is passed here too; 0 counts as plural.
QString coresWord(qint64 count)
{
    return count == 1 ? ProcessesAndCoresDialog::tr("core") : ProcessesAndCoresDialog::tr("cores");
}

} // namespace

struct ProcessesAndCoresDialog::Form
{
    QLabel *mTextHeaderAndTarget = nullptr;
    QLabel *mTextNodesValue = nullptr;
    QLabel *mTextProcessesValue = nullptr;
    QLabel *mTextCoresValue = nullptr;
    QLabel *mTextNodesLabel = nullptr;
    QLabel *mTextProcessesLabel = nullptr;
    QLabel *mTextCoresLabel = nullptr;
    QLabel *label_10 = nullptr;
    QSpinBox *mSpinCoresPerProc = nullptr;
    QLabel *mTextCoresPerProcessLabel = nullptr;
    QLabel *mTextGuess = nullptr;
    QPushButton *helpButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("ProcessesAndCoresDialog"));
        dialog->setWindowTitle(ProcessesAndCoresDialog::tr("Processes and Cores"));
        dialog->resize(475, 243);
        dialog->setModal(true);
        auto *verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        mTextHeaderAndTarget = label(dialog, "mTextHeaderAndTarget",
                                     ProcessesAndCoresDialog::tr("Performance data for <program> is being shown for:"));
        mTextHeaderAndTarget->setWordWrap(true);
        verticalLayout->addWidget(mTextHeaderAndTarget);

        auto *gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setColumnStretch(2, 1);
        // A fixed spacer in column 0 of each row indents the counts by 10 pixels and keeps the row
        // at least 25 pixels high.
        for (int row = 0; row < 3; ++row)
            gridLayout->addItem(new QSpacerItem(10, 25, QSizePolicy::Fixed, QSizePolicy::Fixed), row, 0);
        mTextNodesValue = label(dialog, "mTextNodesValue", QStringLiteral("X"));
        mTextProcessesValue = label(dialog, "mTextProcessesValue", QStringLiteral("Y"));
        mTextCoresValue = label(dialog, "mTextCoresValue", QStringLiteral("Z"));
        for (QLabel *value : {mTextNodesValue, mTextProcessesValue, mTextCoresValue})
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(mTextNodesValue, 0, 1);
        gridLayout->addWidget(mTextProcessesValue, 1, 1);
        gridLayout->addWidget(mTextCoresValue, 2, 1);
        mTextNodesLabel = label(dialog, "mTextNodesLabel", ProcessesAndCoresDialog::tr("node(s)"));
        mTextProcessesLabel = label(dialog, "mTextProcessesLabel", ProcessesAndCoresDialog::tr("process(es)"));
        gridLayout->addWidget(mTextNodesLabel, 0, 2);
        gridLayout->addWidget(mTextProcessesLabel, 1, 2);

        // The last row reads as one sentence split over several widgets: 4 processes at 2 cores
        // give "8 cores (showing data for 2 cores per process)". The bracket opens in label_10 and
        // closes in mTextCoresPerProcessLabel, so their texts have to change together.
        auto *horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        mTextCoresLabel = label(dialog, "mTextCoresLabel", ProcessesAndCoresDialog::tr("core(s)"));
        label_10 = label(dialog, "label_10", ProcessesAndCoresDialog::tr(" (showing data for "));
        mSpinCoresPerProc = new QSpinBox(dialog);
        mSpinCoresPerProc->setObjectName(QStringLiteral("mSpinCoresPerProc"));
        mSpinCoresPerProc->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        // A starting range only: setMaxCoresPerProcess() replaces the upper bound and
        // setCoresPerProcess() may raise it.
        mSpinCoresPerProc->setRange(1, 999);
        mSpinCoresPerProc->setValue(1);
        mTextCoresPerProcessLabel =
            label(dialog, "mTextCoresPerProcessLabel", ProcessesAndCoresDialog::tr(" core(s) per process)"));
        horizontalLayout->addWidget(mTextCoresLabel);
        horizontalLayout->addWidget(label_10);
        horizontalLayout->addWidget(mSpinCoresPerProc);
        horizontalLayout->addWidget(mTextCoresPerProcessLabel);
        gridLayout->addLayout(horizontalLayout, 2, 2);
        verticalLayout->addLayout(gridLayout);

        mTextGuess = label(dialog, "mTextGuess",
                           ProcessesAndCoresDialog::tr(
                               "Data was recorded for <Z> cores per process, but it appears the application was "
                               "configured to use <A> simultaneously. You can show data for more or fewer processes "
                               "by changing the value above."));
        mTextGuess->setWordWrap(true);
        verticalLayout->addWidget(mTextGuess);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        auto *horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        helpButton = new QPushButton(ProcessesAndCoresDialog::tr("&Help"), dialog);
        helpButton->setObjectName(QStringLiteral("helpButton"));
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        horizontalLayout_2->addWidget(helpButton);
        horizontalLayout_2->addWidget(buttonBox);
        verticalLayout->addLayout(horizontalLayout_2);

        // Either button only closes the dialog with a result. The spin box keeps its value after
        // Cancel, so the caller has to look at the result before using coresPerProcess().
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
};

ProcessesAndCoresDialog::ProcessesAndCoresDialog(QWidget *parent) : QDialog(parent), m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    connect(m_form->helpButton, &QPushButton::clicked, this, &ProcessesAndCoresDialog::helpPushButton_clicked);
    connect(m_form->mSpinCoresPerProc, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ProcessesAndCoresDialog::updateNumTotalCores);
}

ProcessesAndCoresDialog::~ProcessesAndCoresDialog() = default;

// The texts are filled in after construction and wrap: the dialog opens
// 475 x 243, or larger where they need it at its width.
void ProcessesAndCoresDialog::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; skipping them keeps the size the user chose.
    if (!event->spontaneous() && layout()) {
        // Makes the layout take in the texts set since construction before its sizes are asked
        // for.
        layout()->activate();
        const int fittedWidth = qMax(width(), minimumSizeHint().width());
        // The height needed depends on the final width because the texts wrap. If a 475 x 243
        // dialog needs a height of 290, it becomes 475 x 290; if it needs 200, it stays at 243.
        // The current size is a lower bound, so this never shrinks the window.
        resize(fittedWidth, qMax(height(), heightForWidth(fittedWidth)));
    }
    // Called last because QDialog positions the window here and should work with the final size.
    QDialog::showEvent(event);
}

void ProcessesAndCoresDialog::helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral("orq/processes_and_cores_view/index.html#processes-and-cores-window"));
}

void ProcessesAndCoresDialog::setProgramName(const QString &path)
{
    // Section -1 is what follows the last slash: /opt/bin/solver gives solver, and a name without
    // a slash is kept whole.
    const QString name = path.section(QLatin1Char('/'), -1);
    // The name lands inside markup, so characters such as an ampersand are escaped to show as they
    // are.
    m_form->mTextHeaderAndTarget->setText(tr("Performance data for <tt>%1</tt> is being shown for:").arg(htmlEscape(name)));
}

void ProcessesAndCoresDialog::setNumProcesses(qint64 count)
{
    mNumProcesses = count;
    m_form->mTextProcessesValue->setText(QLocale::system().toString(count));
    m_form->mTextProcessesLabel->setText(Nomenclature::processesTerm(false, count != 1, false, true));
}

void ProcessesAndCoresDialog::setNumNodes(int count)
{
    // A count of zero or less means the number of nodes is unknown, and the row then shows a
    // question mark with an explanation.
    if (count > 0) {
        m_form->mTextNodesValue->setText(QLocale::system().toString(count));
        m_form->mTextNodesLabel->setText(count == 1 ? tr("node") : tr("nodes"));
    } else {
        m_form->mTextNodesValue->setText(tr("?"));
        m_form->mTextNodesLabel->setText(tr("Node count unavailable in pre-Orq 4.3 data files"));
    }
}

void ProcessesAndCoresDialog::setCoresPerProcess(int count)
{
    QSpinBox *spin = m_form->mSpinCoresPerProc;
    // Without raising the limit first, setValue() would clamp: with a maximum of 16, a count of 32
    // would end up as 16.
    if (spin->maximum() < count)
        spin->setMaximum(count);
    spin->setValue(count);
    // valueChanged stays silent when the count equals the current value, so the total is computed
    // explicitly; this also picks up a process count set earlier.
    updateNumTotalCores();
}

void ProcessesAndCoresDialog::setMaxCoresPerProcess(int count)
{
    mMaxCoresPerProcess = count;
    // If the current value is above the new maximum, the spin box lowers it and valueChanged
    // updates the total.
    m_form->mSpinCoresPerProc->setMaximum(count);
    updateGuessText();
}

void ProcessesAndCoresDialog::setConfiguredCoresPerProcess(int count)
{
    mConfiguredCoresPerProcess = count;
    updateGuessText();
}

void ProcessesAndCoresDialog::setCoresPerNode(int logicalCount, int physicalCount)
{
    mLogicalCoresPerNode = logicalCount;
    mPhysicalCoresPerNode = physicalCount;
    updateGuessText();
}

void ProcessesAndCoresDialog::setRecordedCoresPerProcess(double count)
{
    mRecordedCoresPerProcess = count;
}

int ProcessesAndCoresDialog::coresPerProcess() const
{
    return m_form->mSpinCoresPerProc->value();
}

void ProcessesAndCoresDialog::updateNumTotalCores()
{
    const int perProcess = m_form->mSpinCoresPerProc->value();
    // Widened before multiplying, since 5,000,000 processes at 999 cores give 4,995,000,000, more
    // than 32 bits hold.
    const qint64 total = qint64(perProcess) * mNumProcesses;
    m_form->mTextCoresValue->setText(QLocale::system().toString(total));
    m_form->mTextCoresLabel->setText(coresWord(total));
    m_form->mTextCoresPerProcessLabel->setText(perProcess == 1 ? tr(" core per process)") : tr(" cores per process)"));
}

QString ProcessesAndCoresDialog::hardwareSentence() const
{
    // A physical count of 0 means it was not reported, so only the logical count is given. This
    // test comes first, or the last sentence would claim 0 physical cores.
    if (mPhysicalCoresPerNode == 0)
        return tr("<p>Each node has at most <b>%1</b> logical %2. This system does not report the number of physical "
                  "cores available.")
            .arg(QString::number(mLogicalCoresPerNode), coresWord(mLogicalCoresPerNode));
    if (mLogicalCoresPerNode < 1)
        return QString();
    // 32 physical and 64 logical cores add the hyperthreading clause; 32 and 32 leave it out.
    const QString hyperthreading =
        mPhysicalCoresPerNode < mLogicalCoresPerNode
            ? tr(", increased to <b>%1</b> logical cores by hyperthreading").arg(mLogicalCoresPerNode)
            : QString();
    return tr("<p>Each node has at most <b>%1</b> physical %2%3.")
        .arg(QString::number(mPhysicalCoresPerNode), coresWord(mPhysicalCoresPerNode), hyperthreading);
}

void ProcessesAndCoresDialog::updateGuessText()
{
    const int rounded = qRound(mRecordedCoresPerProcess);
    QString recorded;
    QString unit = tr("cores");
    bool differs = true;
    // The fuzzy comparison tolerates tiny floating-point errors, so a recorded 4.0 is shown as 4
    // and compared with the configured count. A value of 3.5 takes the other branch, is shown to
    // three decimals after a tilde, and leaves differs true, as no whole number can match it.
    if (qFuzzyCompare(double(rounded), mRecordedCoresPerProcess)) {
        recorded = QString::number(rounded);
        differs = rounded != mConfiguredCoresPerProcess;
        unit = coresWord(rounded);
    } else {
        recorded = QStringLiteral("~") + QLocale::system().toString(mRecordedCoresPerProcess, 'f', 3);
    }

    QString configured;
    // Recorded 4 with configured 4 leaves this clause out; recorded 4 with configured 2 adds that
    // the application appears to use 2 cores simultaneously.
    if (differs) {
        const QString count = mConfiguredCoresPerProcess == 1
                                  ? tr("<b>%1</b> core").arg(mConfiguredCoresPerProcess)
                                  : tr("<b>%1</b> cores simultaneously").arg(mConfiguredCoresPerProcess);
        configured = tr(", but it appears the application was configured to use %1").arg(count);
    }
    const QString recordedSentence =
        tr("<p>Data was recorded for <b>%1</b> %2 per process%3. ").arg(recorded, unit, configured);
    // With a maximum of 1 the spin box has no larger value to offer, so the advice is dropped.
    const QString hint = mMaxCoresPerProcess > 1
                             ? tr("You can show data for more or fewer cores per process by changing the value above. ")
                             : QString();
    m_form->mTextGuess->setText(hardwareSentence() + recordedSentence + hint);
}
