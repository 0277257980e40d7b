/*
 * Keeps a start delay and a stop time, each a check box with a spin box, from contradicting each
 * other while either is edited. User edits arrive through the four slots and program calls through
 * the setters; both end in updateStart() or updateStop(), which move the opposite spin box's limit
 * and announce the change. The widgets are the only store of the state, so the getters read them
 * directly. The two updates re-enter each other through Qt's signals, and this ends because a spin
 * box stays silent when its value does not change.
 */
#include "profiler/gui/widgets/durationconfigurationwidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QSpinBox>


namespace {

// The bound of both spin boxes, and the bound a lifted constraint returns to.
const int MaxSeconds = 999999999;

// Gives the lowest stop allowed for a start: 10 gives 11. At MaxSeconds there is no room above, so
// the stop may equal the start there.
int afterStart(int start)
{
    return start >= MaxSeconds ? MaxSeconds : start + 1;
}

// A stop at 1 leaves the start at most 1, not 0.
int beforeStop(int stop)
{
    return stop <= 1 ? 1 : stop - 1;
}

} // namespace

struct DurationConfigurationWidget::Form
{
    QHBoxLayout *horizontalLayout = nullptr;
    QFormLayout *formLayout = nullptr;
    QSpinBox *mStartTimeSpinBox = nullptr;
    QSpinBox *mStopTimeSpinBox = nullptr;
    QCheckBox *mStartTimeCheckBox = nullptr;
    QCheckBox *mStopTimeCheckBox = nullptr;

    void setupUi(QWidget *widget)
    {
        widget->setObjectName(QStringLiteral("DurationConfigurationWidget"));
        widget->resize(400, 92);
        widget->setWindowTitle(DurationConfigurationWidget::tr("Form"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        formLayout = new QFormLayout();
        formLayout->setObjectName(QStringLiteral("formLayout"));
        formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        mStartTimeSpinBox = spinBox(widget, "mStartTimeSpinBox");
        mStopTimeSpinBox = spinBox(widget, "mStopTimeSpinBox");
        mStopTimeSpinBox->setValue(30);
        mStartTimeCheckBox = new QCheckBox(DurationConfigurationWidget::tr("Start profiling after (seconds)"), widget);
        mStartTimeCheckBox->setObjectName(QStringLiteral("mStartTimeCheckBox"));
        mStopTimeCheckBox = new QCheckBox(DurationConfigurationWidget::tr("Stop program after (seconds)"), widget);
        mStopTimeCheckBox->setObjectName(QStringLiteral("mStopTimeCheckBox"));
        formLayout->setWidget(0, QFormLayout::FieldRole, mStartTimeSpinBox);
        formLayout->setWidget(1, QFormLayout::FieldRole, mStopTimeSpinBox);
        formLayout->setWidget(0, QFormLayout::LabelRole, mStartTimeCheckBox);
        formLayout->setWidget(1, QFormLayout::LabelRole, mStopTimeCheckBox);
        horizontalLayout->addLayout(formLayout);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Without an explicit order, Tab would follow the order of creation and visit both spin
        // boxes before the check boxes.
        QWidget::setTabOrder(mStartTimeCheckBox, mStartTimeSpinBox);
        QWidget::setTabOrder(mStartTimeSpinBox, mStopTimeCheckBox);
        QWidget::setTabOrder(mStopTimeCheckBox, mStopTimeSpinBox);
    }

    static QSpinBox *spinBox(QWidget *parent, const char *name)
    {
        auto *box = new QSpinBox(parent);
        box->setObjectName(QLatin1String(name));
        // The minimum of 1 keeps a ticked box's value distinct from the 0 that startSeconds() and
        // stopSeconds() return for an unticked one.
        box->setRange(1, MaxSeconds);
        return box;
    }
};

DurationConfigurationWidget::DurationConfigurationWidget(SamplingRangeTextFunction runningText, QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Form>()), m_runningText(runningText)
{
    m_form->setupUi(this);
    // Both check boxes start unticked and their slots have not run yet, so the spin boxes are
    // disabled by hand to match.
    m_form->mStartTimeSpinBox->setEnabled(false);
    m_form->mStopTimeSpinBox->setEnabled(false);
    connect(m_form->mStartTimeCheckBox, &QCheckBox::stateChanged, this,
            &DurationConfigurationWidget::onStartTimeCheckBoxStateChanged);
    connect(m_form->mStopTimeCheckBox, &QCheckBox::stateChanged, this,
            &DurationConfigurationWidget::onStopTimeCheckBoxStateChanged);
    connect(m_form->mStartTimeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DurationConfigurationWidget::onStartTimeSpinBoxValueChanged);
    connect(m_form->mStopTimeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DurationConfigurationWidget::onStopTimeSpinBoxValueChanged);
}

// Defined here because unique_ptr needs the complete Form to delete it, and the header only
// declares that struct.
DurationConfigurationWidget::~DurationConfigurationWidget() = default;

void DurationConfigurationWidget::onStartTimeCheckBoxStateChanged(int state)
{
    // The check box has already changed when this runs, so BoxChecked and BoxUnchecked only adjust
    // the spin boxes, whereas Check and Uncheck ask for the check box itself to be changed.
    updateStart(state == Qt::Checked ? BoxChecked : BoxUnchecked, m_form->mStartTimeSpinBox->value());
}

void DurationConfigurationWidget::onStopTimeCheckBoxStateChanged(int state)
{
    updateStop(state == Qt::Checked ? BoxChecked : BoxUnchecked, m_form->mStopTimeSpinBox->value());
}

void DurationConfigurationWidget::onStartTimeSpinBoxValueChanged(int value)
{
    updateStart(ValueSet, value);
}

void DurationConfigurationWidget::onStopTimeSpinBoxValueChanged(int value)
{
    updateStop(ValueSet, value);
}

void DurationConfigurationWidget::setStartChecked(bool checked)
{
    updateStart(checked ? Check : Uncheck, m_form->mStartTimeSpinBox->value());
}

void DurationConfigurationWidget::setStopChecked(bool checked)
{
    updateStop(checked ? Check : Uncheck, m_form->mStopTimeSpinBox->value());
}

void DurationConfigurationWidget::setStartSeconds(int seconds)
{
    // A stored delay wins over a stop time that is still the box's own
    // value (the run dialog sets the delay before the stop time): the stop
    // moves past it first instead of cutting it down.
    QSpinBox *stop = m_form->mStopTimeSpinBox;
    // With the stop ticked at 30 the start's maximum is 29, so a delay of 60 would be cut to 29.
    // Moving the stop to 61 raises that maximum to 60 through valueChanged before updateStart()
    // sets the value. MaxSeconds is left out because no later stop exists.
    if (isStopChecked() && seconds >= stop->value() && seconds < MaxSeconds)
        stop->setValue(seconds + 1);
    updateStart(ValueSet, seconds);
}

void DurationConfigurationWidget::setStopSeconds(int seconds)
{
    // With the start ticked at 60 the stop's minimum is 61, so asking for 30 here yields 61.
    updateStop(ValueSet, seconds);
}

bool DurationConfigurationWidget::isStartChecked() const
{
    return m_form->mStartTimeCheckBox->isChecked();
}

bool DurationConfigurationWidget::isStopChecked() const
{
    return m_form->mStopTimeCheckBox->isChecked();
}

int DurationConfigurationWidget::startSeconds() const
{
    return isStartChecked() ? m_form->mStartTimeSpinBox->value() : 0;
}

int DurationConfigurationWidget::stopSeconds() const
{
    return isStopChecked() ? m_form->mStopTimeSpinBox->value() : 0;
}

QString DurationConfigurationWidget::summaryText() const
{
    if (!m_runningText)
        return QString();
    return m_runningText(isStartChecked(), unsigned(startSeconds()), isStopChecked(), unsigned(stopSeconds()), false);
}

// A bound moved here may clamp the other spin box; its valueChanged then
// runs the other side's ValueSet, so both sides settle by themselves.
void DurationConfigurationWidget::updateStart(Change change, int seconds)
{
    QSpinBox *start = m_form->mStartTimeSpinBox;
    QSpinBox *stop = m_form->mStopTimeSpinBox;
    const bool wasChecked = isStartChecked();
    switch (change) {
    case ValueSet:
        // The box clamps the request to its present range, so the stop's limit below is taken from
        // the value read back, not from the argument.
        start->setValue(seconds);
        if (wasChecked)
            stop->setMinimum(afterStart(start->value()));
        break;
    case Check:
        // Ticking the box fires stateChanged, which re-enters with BoxChecked and does the
        // limiting. A box that is already ticked fires nothing, yet configurationChanged() below
        // is still emitted.
        m_form->mStartTimeCheckBox->setChecked(true);
        break;
    case Uncheck:
        m_form->mStartTimeCheckBox->setChecked(false);
        break;
    case BoxChecked:
        start->setEnabled(true);
        // Applies even while the stop is unticked: a start of 40 lifts a disabled stop of 30 to
        // 41, so ticking the stop later meets a consistent pair.
        stop->setMinimum(afterStart(seconds));
        break;
    case BoxUnchecked:
        start->setEnabled(false);
        stop->setMinimum(1);
        break;
    }
    // Nested updates emit this too, so one edit can produce several signals and listeners have to
    // tolerate repeats.
    emit configurationChanged();
}

void DurationConfigurationWidget::updateStop(Change change, int seconds)
{
    QSpinBox *start = m_form->mStartTimeSpinBox;
    QSpinBox *stop = m_form->mStopTimeSpinBox;
    const bool wasChecked = isStopChecked();
    switch (change) {
    case ValueSet:
        stop->setValue(seconds);
        if (wasChecked)
            start->setMaximum(beforeStop(stop->value()));
        break;
    case Check:
        m_form->mStopTimeCheckBox->setChecked(true);
        break;
    case Uncheck:
        m_form->mStopTimeCheckBox->setChecked(false);
        break;
    case BoxChecked:
        stop->setEnabled(true);
        // Mirrors the rule for the start: a stop of 20 caps the start at 19, and a start of 25
        // drops to 19, which re-enters updateStart().
        start->setMaximum(beforeStop(seconds));
        break;
    case BoxUnchecked:
        stop->setEnabled(false);
        start->setMaximum(MaxSeconds);
        break;
    }
    emit configurationChanged();
}
