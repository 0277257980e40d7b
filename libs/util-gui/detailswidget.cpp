#include "libs/util-gui/detailswidget.h"

#include "libs/util-gui/detailsbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSpacerItem>

#include <algorithm>

class DetailsWidgetPrivate
{
public:
    explicit DetailsWidgetPrivate(DetailsWidget *owner);
    ~DetailsWidgetPrivate();

    bool checkBoxAllows() const { return !useCheckBox || summaryCheckBox->isChecked(); }
    void updateControls();
    QPixmap cacheBackground(const QSize &size);

    DetailsWidget *owner;
    DetailsButton *detailsButton;
    QGridLayout *grid;
    DetailsWidgetLabel *summaryLabel;
    QCheckBox *summaryCheckBox;
    QLabel *additionalSummaryLabel;
    QWidget *toolWidget = nullptr;
    QWidget *widget = nullptr;
    QSpacerItem *checkBoxSpacer;
    bool spacerInGrid = false;
    QPixmap collapsedBackground;
    QPixmap expandedBackground;
    DetailsWidget::State state = DetailsWidget::Collapsed;
    bool useCheckBox = false;
    bool detailButtonVisible = true;
    bool detailButtonEnabled = true;
    bool gradient = detailsHighColourDisplay();
    bool translucent = detailsHighColourDisplay();
    bool toggleOnSummaryClicks = true;
};

DetailsWidgetPrivate::DetailsWidgetPrivate(DetailsWidget *owner)
    : owner(owner),
      detailsButton(new DetailsButton(owner)),
      grid(new QGridLayout),
      summaryLabel(new DetailsWidgetLabel(owner)),
      summaryCheckBox(new QCheckBox(owner)),
      additionalSummaryLabel(new QLabel(owner)),
      checkBoxSpacer(new QSpacerItem(6, 6, QSizePolicy::Fixed, QSizePolicy::Fixed))
{
    summaryLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    summaryLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    summaryLabel->setContentsMargins(6, 6, 6, 6);
    summaryCheckBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    summaryCheckBox->setContentsMargins(6, 6, 6, 6);
    summaryCheckBox->setVisible(false);
    additionalSummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    additionalSummaryLabel->setContentsMargins(6, 6, 6, 6);
    additionalSummaryLabel->setWordWrap(true);
    additionalSummaryLabel->setVisible(false);

    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(summaryLabel, 0, 2);
    grid->addWidget(detailsButton, 0, 4);
    grid->addWidget(additionalSummaryLabel, 1, 0, 1, 5);
    QWidget::setTabOrder(summaryCheckBox, detailsButton);
}

DetailsWidgetPrivate::~DetailsWidgetPrivate()
{
    // While in the grid the spacer belongs to the grid.
    if (!spacerInGrid)
        delete checkBoxSpacer;
}

void DetailsWidgetPrivate::updateControls()
{
    const bool allows = checkBoxAllows();
    if (widget)
        widget->setVisible((state == DetailsWidget::Expanded || state == DetailsWidget::NoSummary) && allows);
    // May re-enter setState through the button's toggled signal.
    detailsButton->setChecked(state == DetailsWidget::Expanded && widget);
    detailsButton->setEnabled(detailButtonEnabled && allows);
    detailsButton->setVisible(state != DetailsWidget::NoSummary && detailButtonVisible);
    summaryLabel->setVisible(state != DetailsWidget::NoSummary);
    summaryCheckBox->setVisible(state != DetailsWidget::NoSummary && useCheckBox);
    if (toolWidget)
        toolWidget->setEnabled(allows);

    for (QWidget *w = owner; w; w = w->parentWidget()) {
        if (auto *dock = qobject_cast<QDockWidget *>(w))
            dock->setMinimumHeight(0);
        if (w->layout())
            w->layout()->activate();
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
        }
    }
}

QPixmap DetailsWidgetPrivate::cacheBackground(const QSize &size)
{
    QPixmap pixmap(size);
    const QColor base = translucent ? QColor(Qt::transparent) : owner->palette().color(owner->backgroundRole());
    pixmap.fill(base);
    auto colour = [&](const QColor &c, const QColor &onto) { return translucent ? c : blendOnto(c, onto); };

    const int topHeight = std::max({ summaryLabel->height(), detailsButton->height(),
                                     useCheckBox ? summaryCheckBox->height() : 0 });
    const QRect topRect(0, 0, size.width(), topHeight);
    const QRect fullRect(0, 0, size.width(), size.height());

    QPainter p(&pixmap);
    const QColor bar = colour(QColor(255, 255, 255, 40), base);
    p.fillRect(fullRect, bar);
    if (gradient) {
        QLinearGradient lg(topRect.topLeft(), topRect.bottomLeft());
        lg.setColorAt(0, colour(QColor(255, 255, 255, 130), bar));
        lg.setColorAt(1, colour(QColor(255, 255, 255, 0), bar));
        p.fillRect(topRect, lg);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(0.5, 0.5);
    p.setPen(colour(QColor(0, 0, 0, 40), base));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(fullRect.adjusted(0, 0, -1, -1), 2.0, 2.0, Qt::AbsoluteSize);
    p.setPen(colour(QColor(255, 255, 255, 140), base));
    p.drawRoundedRect(fullRect.adjusted(1, 1, -2, -2), 2.0, 2.0, Qt::AbsoluteSize);
    return pixmap;
}

DetailsWidgetLabel::DetailsWidgetLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    connect(this, &QLabel::linkActivated, this, &DetailsWidgetLabel::on_linkActivated);
}

void DetailsWidgetLabel::mouseReleaseEvent(QMouseEvent *event)
{
    m_linkActivated = false;
    QLabel::mouseReleaseEvent(event);
    if (!m_linkActivated)
        emit labelBackgroundClicked();
}

void DetailsWidgetLabel::on_linkActivated()
{
    m_linkActivated = true;
}

DetailsWidget::DetailsWidget(QWidget *parent) : QWidget(parent), d(std::make_unique<DetailsWidgetPrivate>(this))
{
    setLayout(d->grid);
    connect(d->detailsButton, &QAbstractButton::toggled, this, &DetailsWidget::setExpanded);
    connect(d->detailsButton, &QAbstractButton::clicked, this, &DetailsWidget::detailsClicked);
    connect(d->summaryCheckBox, &QAbstractButton::toggled, this, &DetailsWidget::checked);
    connect(d->summaryCheckBox, &QAbstractButton::toggled, this, &DetailsWidget::summaryCheckBoxToggled);
    connect(d->summaryLabel, &QLabel::linkActivated, this, &DetailsWidget::linkActivated);
    connect(d->summaryLabel, &DetailsWidgetLabel::labelBackgroundClicked, this, &DetailsWidget::on_labelBackgroundClicked);
    d->summaryLabel->installEventFilter(this);
    d->updateControls();
}

DetailsWidget::~DetailsWidget() = default;

QString DetailsWidget::summaryText() const
{
    return d->summaryLabel->text();
}

void DetailsWidget::setSummaryText(const QString &text)
{
    d->summaryLabel->setText(text);
    d->updateControls();
}

QString DetailsWidget::additionalSummaryText() const
{
    return d->additionalSummaryLabel->text();
}

void DetailsWidget::setAdditionalSummaryText(const QString &text)
{
    d->additionalSummaryLabel->setText(text);
    d->additionalSummaryLabel->setVisible(!text.isEmpty());
}

void DetailsWidget::setSummaryToolTip(const QString &toolTip)
{
    d->summaryLabel->setToolTip(toolTip);
    d->additionalSummaryLabel->setToolTip(toolTip);
    if (d->toolWidget)
        d->toolWidget->setToolTip(toolTip);
}

void DetailsWidget::setSummaryFontBold(bool bold)
{
    QFont font;
    font.setWeight(bold ? 75 : 50);
    d->summaryCheckBox->setFont(font);
    d->summaryLabel->setFont(font);
}

bool DetailsWidget::useCheckBox() const
{
    return d->useCheckBox;
}

void DetailsWidget::setUseCheckBox(bool use)
{
    if (use == d->useCheckBox)
        return;
    d->useCheckBox = use;
    if (use) {
        d->grid->addItem(d->checkBoxSpacer, 0, 0);
        d->grid->addWidget(d->summaryCheckBox, 0, 1);
        d->spacerInGrid = true;
    } else {
        d->grid->removeItem(d->checkBoxSpacer);
        d->grid->removeWidget(d->summaryCheckBox);
        d->spacerInGrid = false;
    }
    d->summaryCheckBox->setVisible(use);
    d->updateControls();
}

bool DetailsWidget::isChecked() const
{
    return d->useCheckBox && d->summaryCheckBox->isChecked();
}

void DetailsWidget::setChecked(bool on)
{
    d->summaryCheckBox->setChecked(on);
}

bool DetailsWidget::checkBoxEnabled() const
{
    return d->summaryCheckBox->isEnabled();
}

void DetailsWidget::setCheckBoxEnabled(bool enabled)
{
    d->summaryCheckBox->setEnabled(enabled);
}

void DetailsWidget::setIcon(const QIcon &icon)
{
    d->summaryCheckBox->setIcon(icon);
}

void DetailsWidget::setDetailButtonText(const QString &collapsed, const QString &expanded)
{
    d->detailsButton->setDetailButtonText(collapsed, expanded);
}

void DetailsWidget::setDetailButtonText(const QString &caption)
{
    d->detailsButton->setDetailButtonText(caption, caption);
}

bool DetailsWidget::detailButtonEnabled() const
{
    return d->detailsButton->isEnabled();
}

void DetailsWidget::setDetailButtonEnabled(bool enabled)
{
    d->detailButtonEnabled = enabled;
    if (!enabled && d->state == Expanded) {
        d->state = Collapsed;
        d->updateControls();
        emit expanded(false);
        return;
    }
    d->updateControls();
}

bool DetailsWidget::detailButtonVisible() const
{
    return d->detailButtonVisible;
}

void DetailsWidget::setDetailButtonVisible(bool visible)
{
    d->detailButtonVisible = visible;
}

bool DetailsWidget::toggleDetailsOnSummaryBarClicks() const
{
    return d->toggleOnSummaryClicks;
}

void DetailsWidget::setToggleDetailsOnSummaryBarClicks(bool toggle)
{
    d->toggleOnSummaryClicks = toggle;
}

QWidget *DetailsWidget::toolWidget() const
{
    return d->toolWidget;
}

void DetailsWidget::setToolWidget(QWidget *widget)
{
    if (widget == d->toolWidget)
        return;
    d->toolWidget = widget;
    if (!widget)
        return;
    widget->adjustSize();
    d->grid->addWidget(widget, 0, 3, 1, 1, Qt::AlignRight);
    QWidget::setTabOrder(d->summaryCheckBox, widget);
    QWidget::setTabOrder(widget, d->detailsButton);
}

QWidget *DetailsWidget::widget() const
{
    return d->widget;
}

void DetailsWidget::setWidget(QWidget *widget, int margin)
{
    if (widget == d->widget)
        return;
    if (d->widget) {
        d->grid->removeWidget(d->widget);
        delete d->widget;
    }
    d->widget = widget;
    if (widget) {
        const int m = margin < 0 ? 6 : margin;
        widget->setContentsMargins(m, m, m, m);
        d->grid->addWidget(widget, 2, 0, 1, 5);
    }
    d->detailsButton->setCheckable(widget != nullptr);
    d->updateControls();
}

DetailsWidget::State DetailsWidget::state() const
{
    return d->state;
}

void DetailsWidget::setState(State state)
{
    if (state == d->state)
        return;
    d->state = state;
    d->updateControls();
    emit expanded(state == Expanded);
}

void DetailsWidget::setExpanded(bool on)
{
    setState(on ? Expanded : Collapsed);
}

void DetailsWidget::summaryCheckBoxToggled(bool on)
{
    if (d->detailButtonEnabled && d->detailsButton->isCheckable()) {
        const State old = d->state;
        d->state = on ? Expanded : Collapsed;
        d->updateControls();
        if (d->state != old)
            emit expanded(on);
        return;
    }
    d->updateControls();
}

void DetailsWidget::on_labelBackgroundClicked()
{
    if (!d->detailsButton->isEnabled() || !d->toggleOnSummaryClicks)
        return;
    if (d->detailsButton->isCheckable())
        setExpanded(d->state == Collapsed);
    else
        emit detailsClicked();
}

bool DetailsWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != d->summaryLabel || event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || mouse->buttons() != Qt::NoButton)
        return false;
    if (!d->summaryCheckBox->isVisible() || !d->summaryCheckBox->isEnabled())
        return false;
    d->summaryCheckBox->toggle();
    return true;
}

void DetailsWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
}

void DetailsWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
}

void DetailsWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    const QRect area = contentsRect();
    QPixmap &background = d->state == Expanded ? d->expandedBackground : d->collapsedBackground;
    if (background.isNull() || background.size() != size())
        background = d->cacheBackground(area.size());
    p.drawPixmap(area, background);
}

#include "moc_detailswidget.cpp"
