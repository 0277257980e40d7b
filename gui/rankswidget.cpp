/*
 * Keeps the selection as the text of the line edit and nowhere else: the buttons and setRanks()
 * write text, and the readers parse it again. A text change runs through subsetTextChanged(),
 * which validates it, updates colour, percentage and buttons, and then emits ranksChanged(). The
 * allowed set is the base for the validator, the percentage and the random choices. No change is
 * judged or announced until setAllowedRanks() has installed a validator.
 */
#include "gui/rankswidget.h"

#include "gui/processsetvalidator.h"
#include "ui_rankswidget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Halves upwards.
int roundedHalfUp(double value)
{
    // 12.5 gives 13, and -2.5 gives -2.
    return int(std::floor(value + 0.5));
}

} // namespace

RanksWidget::RanksWidget(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::RanksWidget>())
{
    ui->setupUi(this);
    connect(ui->mSubsetEdit, &QLineEdit::textChanged, this, &RanksWidget::subsetTextChanged);
    connect(ui->mSelectAll, &QAbstractButton::clicked, this, &RanksWidget::selectAllRanks);
    connect(ui->mMore, &QAbstractButton::clicked, this, &RanksWidget::selectMoreRanks);
    connect(ui->mFewer, &QAbstractButton::clicked, this, &RanksWidget::selectFewerRanks);
    connect(ui->mOnePercent, &QAbstractButton::clicked, this, &RanksWidget::selectOnePercentOfRanks);
    ui->mSubsetEdit->setMinimumWidth(QFontMetrics(ui->mSubsetEdit->font()).horizontalAdvance(QStringLiteral("88888888")));
}

RanksWidget::~RanksWidget() = default;

void RanksWidget::setAllowedRanks(const ProcessSet &allowed)
{
    m_allowed = allowed;
    applyAllowedRanks();
}

void RanksWidget::applyAllowedRanks()
{
    // Deleting through the QPointer is harmless on the first call, when it is null.
    delete m_validator.data();
    // The mode is read when the validator is built, so one already installed keeps its range after
    // setAbsolute().
    m_validator = new ProcessSetValidator(m_absolute ? ProcessSet(0, 2147483647) : m_allowed, ui->mSubsetEdit);
    ui->mSubsetEdit->setValidator(m_validator);
    const QString text = m_allowed.toString();
    // setText() with an unchanged text emits no textChanged, so the handler has to be called
    // directly.
    if (ui->mSubsetEdit->text() == text)
        subsetTextChanged(text);  // the new set may judge the same text anew
    else
        ui->mSubsetEdit->setText(text);
}

void RanksWidget::setTotalRanks(int numberOfRanks)
{
    // Zero or a negative number allows no rank at all.
    setAllowedRanks(numberOfRanks > 0 ? ProcessSet(0, numberOfRanks) : ProcessSet());
}

void RanksWidget::setAbsolute(bool absolute)
{
    m_absolute = absolute;
    if (absolute) {
        for (QToolButton *button : {ui->mSelectAll, ui->mMore, ui->mFewer, ui->mOnePercent})
            button->setEnabled(false);
    }
}

void RanksWidget::setAdjustButtonsHidden(bool hidden)
{
    ui->mSelectAll->setVisible(true);
    for (QToolButton *button : {ui->mMore, ui->mFewer, ui->mOnePercent})
        button->setVisible(!hidden);
}

// Gives the ranks as typed, not yet limited to the allowed set. A null ok is accepted.
ProcessSet RanksWidget::typedRanks(bool *ok) const
{
    ProcessSet set;
    const bool read = ProcessSetValidator::parseRanks(ui->mSubsetEdit->text(), &set);
    if (ok)
        *ok = read;
    return set;
}

ProcessSet RanksWidget::ranks(bool *ok) const
{
    const ProcessSet typed = typedRanks(ok);
    // Ranks outside the allowed set drop out without clearing *ok: with 0-3 allowed, a typed 2-5
    // gives 2-3.
    return m_absolute ? typed : typed.intersected(m_allowed);
}

void RanksWidget::setRanks(const ProcessSet &ranks)
{
    ui->mSubsetEdit->setText((m_absolute ? ranks : ranks.intersected(m_allowed)).toString());
}

bool RanksWidget::isValid() const
{
    bool ok = false;
    const ProcessSet typed = typedRanks(&ok);
    if (!ok)
        return false;
    // The intersection can only lose members, so equal counts mean that every typed rank is
    // allowed. With 0-3 allowed, 2-5 compares 2 with 4 and is not valid.
    return m_absolute || typed.intersected(m_allowed).count() == typed.count();
}

void RanksWidget::subsetTextChanged(const QString &text)
{
    if (!m_validator)
        return;
    QString checked = text;
    int pos = 0;
    // validate() may rewrite its argument, hence the copy of the text.
    const QValidator::State state = m_validator->validate(checked, pos);
    if (checked != text) {
        // Without the blocker, writing the corrected text back would enter this slot again and
        // emit ranksChanged() twice for one edit.
        const QSignalBlocker blocker(ui->mSubsetEdit);
        ui->mSubsetEdit->setText(checked);
    }
    showState(state);
    emit ranksChanged();
}

void RanksWidget::showState(int validity)
{
    const char *colour = validity == QValidator::Acceptable     ? "lightgreen"
                         : validity == QValidator::Intermediate ? "lightyellow"
                                                                : "red";
    // The colour says whether the typed ranks read; a field that cannot be
    // typed in says nothing and looks disabled, as every field does.
    ui->mSubsetEdit->setStyleSheet(ui->mSubsetEdit->isEnabled()
                                       ? QStringLiteral("background-color: ") + QLatin1String(colour)
                                       : QString());
    if (m_absolute) {
        for (QToolButton *button : {ui->mMore, ui->mSelectAll, ui->mFewer})
            button->setEnabled(false);
        ui->mSubsetPercent->clear();
        return;
    }
    if (validity == QValidator::Acceptable) {
        const int selected = ranks().count();
        const int allowed = m_allowed.count();
        // An empty allowed set must not be divided by. One rank of 8 is 12.5 and shows as 13%.
        const int percent = allowed > 0 ? roundedHalfUp(selected * 100.0 / allowed) : 0;
        ui->mSubsetPercent->setText(QString::number(percent) + QLatin1Char('%'));
        // ranks() is already limited to the allowed set here, so comparing counts is enough to
        // tell that all are selected.
        ui->mMore->setEnabled(selected != allowed);
        ui->mSelectAll->setEnabled(selected != allowed);
        ui->mFewer->setEnabled(selected != 0);
        return;
    }
    // For text that is not acceptable, selecting all stays available as a way to replace it.
    // Doubling is offered only for an empty field, where scaleSelection() adds a single rank.
    ui->mSelectAll->setEnabled(true);
    ui->mFewer->setEnabled(false);
    const bool empty = ui->mSubsetEdit->text().isEmpty();
    ui->mSubsetPercent->setText(empty ? QStringLiteral("0%") : QString());
    ui->mMore->setEnabled(empty);
}

ProcessSet RanksWidget::randomSubset(const ProcessSet &set, int count)
{
    const int n = set.count();
    if (count >= n)
        return set;
    if (count <= 0)
        return ProcessSet();
    // count is at least 1 here, so a run is never empty; 10 members are chosen in runs of up to 3.
    const int run = int(std::sqrt(double(count)));
    // Choosing 8 of 10 marks the 2 to leave out. At most half the positions are ever marked, so
    // random starts keep finding free ones and the loop below does not slow down near a full set.
    const bool complement = count > n / 2;
    const int wanted = complement ? n - count : count;
    std::vector<bool> picked(size_t(n), false);
    int pickedCount = 0;
    while (pickedCount < wanted) {
        const int start = std::rand() % n;
        // A run ends at the last position without wrapping round, and positions already picked do
        // not count towards the wanted number.
        for (int position = start; position < n && position < start + run && pickedCount < wanted; ++position) {
            if (!picked[size_t(position)]) {
                picked[size_t(position)] = true;
                ++pickedCount;
            }
        }
    }
    ProcessSet result;
    int position = 0;
    for (int member : set) {
        // Marks belong to positions in the set, not to rank numbers, so sets with gaps work. In
        // the complement case the unmarked members are the ones kept.
        if (picked[size_t(position++)] != complement)
            result.add(member);
    }
    return result;
}

void RanksWidget::selectAllRanks()
{
    ui->mSubsetEdit->setText(m_allowed.toString());
}

void RanksWidget::selectOnePercentOfRanks()
{
    // 250 ranks give 3; 40 would round to 0 and are raised to 1.
    const int count = std::max(1, roundedHalfUp(m_allowed.count() / 100.0));
    ui->mSubsetEdit->setText(randomSubset(m_allowed, count).toString());
}

void RanksWidget::selectMoreRanks()
{
    scaleSelection(2.0);
}

void RanksWidget::selectFewerRanks()
{
    scaleSelection(0.5);
}

void RanksWidget::scaleSelection(double factor)
{
    ProcessSet current = typedRanks(nullptr);
    const int count = current.count();
    // The product is truncated: halving 5 gives 2, a change of -3. Only an empty selection yields
    // no change, and growing it then adds one rank.
    int change = int(count * factor) - count;
    if (change == 0)
        change = factor >= 1.0 ? 1 : -1;
    // New ranks come from those not yet selected. With 6 of 8 selected the change is 6, but only 2
    // are left and both are added.
    if (change > 0)
        current.unite(randomSubset(m_allowed.subtracted(current), change));
    else
        current.subtract(randomSubset(current, -change));
    ui->mSubsetEdit->setText(current.toString());
}

void RanksWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    // The field's colour depends on whether it is enabled, so the state is shown again, without
    // ranksChanged() because the text is the same.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::EnabledChange) && m_validator) {
        QString text = ui->mSubsetEdit->text();
        int pos = 0;
        showState(m_validator->validate(text, pos));
    }
    QWidget::changeEvent(event);
}

#include "moc_rankswidget.cpp"
