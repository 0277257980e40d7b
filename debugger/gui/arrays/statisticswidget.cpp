/*
 * Builds a two-column form from a table of rows and fills its value column from a statistics
 * reply. The table, the row enum and the two label arrays share one index, which ties a row's
 * name, text and value together. The constructor builds the form first, because the other methods
 * use the labels unchecked. setStatistics() copies everything into label texts and keeps no
 * pointer to the reply.
 */
#include "debugger/gui/arrays/statisticswidget.h"

#include "protocol/replies/statisticsresponse.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QScrollBar>

namespace {

// One row of the panel: the name label's object name and text, and the
// value label's object name.
struct StatisticsRow
{
    const char *nameObject;
    const char *text;
    const char *valueObject;
};

// The rows in the order shown.
enum StatisticsRowIndex {
    CountRow,
    FilteredRow,
    ErrorsRow,
    AggregateRow,
    NumericalRow,
    SumRow,
    MinRow,
    MaxRow,
    RangeRow,
    MeanRow,
    VarianceRow,
    NanRow,
    NegNanRow,
    InfRow,
    NegInfRow,
    LessThanZeroRow,
    EqualZeroRow,
    GreaterThanZeroRow
};

// The macro only marks the texts for extraction; retranslateUi() looks them up at run time. The
// value names are the keys that labelText() searches for.
const StatisticsRow statisticsRows[] = {
    {"label", QT_TRANSLATE_NOOP("StatisticsWidget", "Count:"), "statsCount"},
    {"label_2", QT_TRANSLATE_NOOP("StatisticsWidget", "Not shown:"), "statsFiltered"},
    {"label_3", QT_TRANSLATE_NOOP("StatisticsWidget", "Errors:"), "statsErrors"},
    {"label_6", QT_TRANSLATE_NOOP("StatisticsWidget", "Aggregate:"), "statsAggregate"},
    {"label_5", QT_TRANSLATE_NOOP("StatisticsWidget", "Numerical:"), "statsNumerical"},
    {"label_4", QT_TRANSLATE_NOOP("StatisticsWidget", "Sum:"), "statsSum"},
    {"label_7", QT_TRANSLATE_NOOP("StatisticsWidget", "Minimum:"), "statsMin"},
    {"label_8", QT_TRANSLATE_NOOP("StatisticsWidget", "Maximum:"), "statsMax"},
    {"label_18", QT_TRANSLATE_NOOP("StatisticsWidget", "Range:"), "statsRange"},
    {"label_9", QT_TRANSLATE_NOOP("StatisticsWidget", "Mean:"), "statsMean"},
    {"label_10", QT_TRANSLATE_NOOP("StatisticsWidget", "Variance:"), "statsVar"},
    {"label_11", QT_TRANSLATE_NOOP("StatisticsWidget", "nan:"), "statsNan"},
    {"label_12", QT_TRANSLATE_NOOP("StatisticsWidget", "-nan:"), "statsNegNan"},
    {"label_13", QT_TRANSLATE_NOOP("StatisticsWidget", "inf:"), "statsInf"},
    {"label_14", QT_TRANSLATE_NOOP("StatisticsWidget", "-inf:"), "statsNegInf"},
    {"label_15", QT_TRANSLATE_NOOP("StatisticsWidget", "<0:"), "statsLessThanZero"},
    {"label_16", QT_TRANSLATE_NOOP("StatisticsWidget", "=0:"), "statsEqualZero"},
    {"label_17", QT_TRANSLATE_NOOP("StatisticsWidget", ">0:"), "statsGreaterThanZero"},
};

QString statisticsNotAvailable()
{
    return StatisticsWidget::tr("n/a");
}

// Six significant digits, with an exponent when that is shorter: 0.5 stays "0.5" and 1234567
// becomes "1.23457e+06". Counts do not pass through here and keep all their digits.
QString statisticsNumberText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

StatisticsWidget::StatisticsWidget(QWidget *parent) : QScrollArea(parent)
{
    // Checks the number of entries only; their order must be kept in step with the enum by hand.
    static_assert(sizeof(statisticsRows) / sizeof(statisticsRows[0]) == rowCount, "one entry per row");
    buildForm();
    // Room for six digits and a point in the label's own font. This replaces the minimum width set
    // in buildForm(), so it has to run after it.
    const int width = QFontMetrics(m_values[CountRow]->font()).horizontalAdvance(QStringLiteral("8.88888"));
    for (QLabel *value : m_values)
        value->setMinimumWidth(width);
    // Removes the zeros that retranslateUi() has put into the value labels, so the panel starts
    // empty.
    clear();
}

StatisticsWidget::~StatisticsWidget() = default;

void StatisticsWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("StatisticsWidget"));
    resize(203, 438);
    setFrameShape(QFrame::Panel);
    setWidgetResizable(true);
    // Created without a parent: setWidget() below hands it to the scroll area, and the labels go
    // with it as its children.
    m_contents = new QWidget;
    m_contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_contents->setGeometry(QRect(0, 0, 201, 436));
    m_formLayout = new QFormLayout(m_contents);
    m_formLayout->setObjectName(QStringLiteral("formLayout"));
    m_formLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    for (int row = 0; row < rowCount; ++row) {
        auto *name = new QLabel(m_contents);
        name->setObjectName(QLatin1String(statisticsRows[row].nameObject));
        auto *value = new QLabel(m_contents);
        value->setObjectName(QLatin1String(statisticsRows[row].valueObject));
        value->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
        value->setFrameShape(QFrame::NoFrame);
        value->setFrameShadow(QFrame::Sunken);
        // Lets the user select and copy a value.
        value->setTextInteractionFlags(Qt::TextBrowserInteraction);
        value->setMinimumSize(80, 0);
        m_formLayout->setWidget(row, QFormLayout::LabelRole, name);
        m_formLayout->setWidget(row, QFormLayout::FieldRole, value);
        m_names[row] = name;
        m_values[row] = value;
    }
    // The layout must already be on the contents when they are given to the scroll area, or they
    // would not show properly.
    setWidget(m_contents);
    retranslateUi();
}

void StatisticsWidget::retranslateUi()
{
    setWindowTitle(tr("Statistics"));
    for (int row = 0; row < rowCount; ++row) {
        // Translates at each call, so the same table serves every language.
        m_names[row]->setText(tr(statisticsRows[row].text));
        m_values[row]->setText(QStringLiteral("0"));
    }
    // Population variance divides by the count n, not by n - 1, which matters when comparing with
    // other tools.
    m_names[VarianceRow]->setToolTip(tr("Variance calculated is the population variance"));
}

// Searches the value labels only, so the object name of a name label gives an empty string too.
QString StatisticsWidget::labelText(const QString &name) const
{
    for (const QLabel *value : m_values) {
        if (value->objectName() == name)
            return value->text();
    }
    return QString();
}

void StatisticsWidget::setStatistics(StatisticsResponse *statistics)
{
    if (!statistics) {
        clear();
        return;
    }
    const StatisticsResponse &s = *statistics;
    // Computed in 64 bits. With 10 values of which 10 are filtered it is 0, and the rows below,
    // apart from the first two, read "n/a".
    const qint64 shown = qint64(s.count()) - s.filtered();
    const int numerical = s.numerical();
    const auto counted = [shown](qint64 value) {
        return shown >= 1 ? QString::number(value) : statisticsNotAvailable();
    };
    // The value argument is evaluated even when it is not available, so callers must guard their
    // own divisions.
    const auto number = [](bool available, double value) {
        return available ? statisticsNumberText(value) : statisticsNotAvailable();
    };

    // These two are written in every case, so they can explain why the others are not available.
    m_values[CountRow]->setText(QString::number(s.count()));
    m_values[FilteredRow]->setText(QString::number(s.filtered()));
    // Empty values are shown together with the errors. Widening the first operand keeps the sum
    // from overflowing an int.
    m_values[ErrorsRow]->setText(counted(qint64(s.errors()) + s.empty()));
    m_values[AggregateRow]->setText(counted(s.aggregate()));
    m_values[NumericalRow]->setText(counted(numerical));
    m_values[SumRow]->setText(number(shown >= 1, s.total()));
    m_values[MinRow]->setText(number(shown >= 1, s.min()));
    m_values[MaxRow]->setText(number(shown >= 1, s.max()));
    m_values[RangeRow]->setText(number(shown >= 1, s.max() - s.min()));
    // The mean and the variance divide by the numerical count: without a
    // number among the values they are not available (rather than NaN).
    const double mean = numerical > 0 ? s.total() / numerical : 0.0;
    // The mean of the squares minus the square of the mean, from the sums alone: for 2, 4 and 6
    // the total is 12 and the squares are 56, so (56 - 144 / 3) / 3 gives 2.66667.
    const double variance = numerical > 0 ? (s.squares() - s.total() * s.total() / numerical) / numerical : 0.0;
    m_values[MeanRow]->setText(number(shown >= 1 && numerical > 0, mean));
    // Needs two shown values, not two numerical ones: a number shown beside an error still has a
    // variance, namely 0, while a single shown value has none.
    m_values[VarianceRow]->setText(number(shown >= 2 && numerical > 0, variance));
    m_values[NanRow]->setText(counted(s.counter(StatisticsResponse::Nans)));
    m_values[NegNanRow]->setText(counted(s.counter(StatisticsResponse::NegativeNans)));
    m_values[InfRow]->setText(counted(s.counter(StatisticsResponse::Infinities)));
    m_values[NegInfRow]->setText(counted(s.counter(StatisticsResponse::NegativeInfinities)));
    m_values[LessThanZeroRow]->setText(counted(s.counter(StatisticsResponse::LessThanZero)));
    m_values[EqualZeroRow]->setText(counted(s.counter(StatisticsResponse::EqualZero)));
    m_values[GreaterThanZeroRow]->setText(counted(s.counter(StatisticsResponse::GreaterThanZero)));
}

void StatisticsWidget::clear()
{
    for (QLabel *value : m_values)
        value->clear();
}

QSize StatisticsWidget::sizeHint() const
{
    // The panel's frame lies round the rows: they show whole, unscrolled.
    const QSize preferred = m_formLayout->sizeHint();
    // Never narrower than the minimum, which already allows for the scroll bar. The frame is
    // counted at the top and bottom.
    return QSize(qMax(preferred.width(), minimumSizeHint().width()), preferred.height() + 2 * frameWidth());
}

// Reserves the vertical scroll bar's width beside the form, so that its appearance does not
// squeeze the rows. The height is just the widget's set minimum, because the rows can scroll.
QSize StatisticsWidget::minimumSizeHint() const
{
    return QSize(m_formLayout->minimumSize().width() + verticalScrollBar()->sizeHint().width() + 2,
                 minimumHeight());
}

void StatisticsWidget::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Qt sends this when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
