#include "profiler/cpumetrics/cpumetricconfigdialog.h"

#include "profiler/cpumetrics/cpumetricconfigdialogmodel.h"
#include "profiler/cpumetrics/keypresslistener.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws an item's display text as HTML, in the text colour of the item's
// state (disabled, selected, active window).
class HtmlItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem filled = option;
        initStyleOption(&filled, index);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);

        painter->save();
        painter->setClipRect(option.rect);
        painter->translate(option.rect.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        QPalette::ColorGroup group = QPalette::Disabled;
        if (filled.state & QStyle::State_Enabled)
            group = (filled.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        const QPalette::ColorRole role =
            (filled.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        context.palette.setColor(QPalette::Text, filled.palette.color(group, role));
        QTextDocument document;
        document.setHtml(filled.text);
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem filled = option;
        initStyleOption(&filled, index);
        QTextDocument document;
        document.setHtml(filled.text);
        return QSize(int(document.idealWidth()), int(document.size().height()));
    }
};

QSpacerItem *verticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

struct CpuMetricConfigDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayoutProbes = nullptr;
    QLabel *probesLabel = nullptr;
    QComboBox *availableTargetHostCombobox = nullptr;
    QLabel *messageLabel = nullptr;
    QFrame *filterFrame = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *fromCategoryLabel = nullptr;
    QComboBox *categoryFilter = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLineEdit *availableEventFilterEdit = nullptr;
    QPushButton *clearNameFilterButton = nullptr;
    QHBoxLayout *horizontalLayoutEventSelection = nullptr;
    QVBoxLayout *verticalLayoutAvailableEvents = nullptr;
    QFrame *availableEventListFrame = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *availableEventListFrameLayout = nullptr;
    QLabel *avaiableEventLabel = nullptr;
    QListView *availableEventList = nullptr;
    QVBoxLayout *verticalLayoutButtons = nullptr;
    QToolButton *addSelectedEventButton = nullptr;
    QToolButton *removeSelectedEventButton = nullptr;
    QVBoxLayout *verticalLayoutSelectedEvents = nullptr;
    QLabel *selectedEventLabel = nullptr;
    QListView *selectedEventList = nullptr;
    QHBoxLayout *horizontalLayoutCommandLine = nullptr;
    QLabel *cmdLineLabel = nullptr;
    QLineEdit *cmdLineEdit = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    template <typename T>
    static T *named(T *object, const char *name)
    {
        object->setObjectName(QLatin1String(name));
        return object;
    }

    void setupUi(QDialog *dialog);
    void setupHostRow(QDialog *dialog);
    void setupFilterRow(QDialog *dialog);
    void setupListsRow(QDialog *dialog);
    void setupCommandLineRow(QDialog *dialog);
    void setupButtonRow(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

void CpuMetricConfigDialog::Form::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CpuMetricConfigDialog"));
    dialog->resize(800, 600);
    dialog->setMinimumSize(800, 600);
    dialog->setSizeGripEnabled(true);
    verticalLayout = named(new QVBoxLayout(dialog), "verticalLayout");
    setupHostRow(dialog);
    setupFilterRow(dialog);
    setupListsRow(dialog);
    setupCommandLineRow(dialog);
    setupButtonRow(dialog);
    retranslateUi(dialog);

    QWidget::setTabOrder(availableTargetHostCombobox, categoryFilter);
    QWidget::setTabOrder(categoryFilter, availableEventFilterEdit);
    QWidget::setTabOrder(availableEventFilterEdit, clearNameFilterButton);
    QWidget::setTabOrder(clearNameFilterButton, availableEventList);
    QWidget::setTabOrder(availableEventList, addSelectedEventButton);
    QWidget::setTabOrder(addSelectedEventButton, selectedEventList);
    QWidget::setTabOrder(selectedEventList, removeSelectedEventButton);
    QWidget::setTabOrder(removeSelectedEventButton, cmdLineEdit);
    QWidget::setTabOrder(cmdLineEdit, helpButton);
    QWidget::setTabOrder(helpButton, okButton);
    QWidget::setTabOrder(okButton, cancelButton);

    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(clearNameFilterButton, &QPushButton::clicked, availableEventFilterEdit, &QLineEdit::clear);
}

void CpuMetricConfigDialog::Form::setupHostRow(QDialog *dialog)
{
    horizontalLayoutProbes = named(new QHBoxLayout(), "horizontalLayoutProbes");
    probesLabel = named(new QLabel(dialog), "probesLabel");
    availableTargetHostCombobox = named(new QComboBox(dialog), "availableTargetHostCombobox");
    messageLabel = named(new QLabel(dialog), "messageLabel");
    messageLabel->setWordWrap(true);
    messageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayoutProbes->addWidget(probesLabel);
    horizontalLayoutProbes->addWidget(availableTargetHostCombobox);
    horizontalLayoutProbes->addWidget(messageLabel);
    verticalLayout->addLayout(horizontalLayoutProbes);
}

void CpuMetricConfigDialog::Form::setupFilterRow(QDialog *dialog)
{
    filterFrame = named(new QFrame(dialog), "filterFrame");
    filterFrame->setFrameShape(QFrame::NoFrame);
    filterFrame->setFrameShadow(QFrame::Raised);
    filterFrame->setLineWidth(0);
    horizontalLayout_2 = named(new QHBoxLayout(filterFrame), "horizontalLayout_2");
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    fromCategoryLabel = named(new QLabel(filterFrame), "fromCategoryLabel");
    categoryFilter = named(new QComboBox(filterFrame), "categoryFilter");
    horizontalLayout_4 = named(new QHBoxLayout(), "horizontalLayout_4");
    horizontalLayout_4->setSpacing(0);
    availableEventFilterEdit = named(new QLineEdit(filterFrame), "availableEventFilterEdit");
    clearNameFilterButton = named(new QPushButton(filterFrame), "clearNameFilterButton");
    clearNameFilterButton->setFlat(true);
    clearNameFilterButton->setAutoDefault(false);
    horizontalLayout_4->addWidget(availableEventFilterEdit);
    horizontalLayout_4->addWidget(clearNameFilterButton);
    horizontalLayout_2->addWidget(fromCategoryLabel);
    horizontalLayout_2->addWidget(categoryFilter);
    horizontalLayout_2->addLayout(horizontalLayout_4);
    verticalLayout->addWidget(filterFrame);
}

void CpuMetricConfigDialog::Form::setupListsRow(QDialog *dialog)
{
    horizontalLayoutEventSelection = named(new QHBoxLayout(), "horizontalLayoutEventSelection");

    verticalLayoutAvailableEvents = named(new QVBoxLayout(), "verticalLayoutAvailableEvents");
    availableEventListFrame = named(new QFrame(dialog), "availableEventListFrame");
    availableEventListFrame->setFrameShape(QFrame::NoFrame);
    availableEventListFrame->setFrameShadow(QFrame::Plain);
    availableEventListFrame->setLineWidth(0);
    horizontalLayout = named(new QHBoxLayout(availableEventListFrame), "horizontalLayout");
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    availableEventListFrameLayout = named(new QVBoxLayout(), "availableEventListFrameLayout");
    availableEventListFrameLayout->setSpacing(6);
    avaiableEventLabel = named(new QLabel(availableEventListFrame), "avaiableEventLabel");
    availableEventList = named(new QListView(availableEventListFrame), "availableEventList");
    availableEventList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    availableEventList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    availableEventListFrameLayout->addWidget(avaiableEventLabel);
    availableEventListFrameLayout->addWidget(availableEventList);
    horizontalLayout->addLayout(availableEventListFrameLayout);
    verticalLayoutAvailableEvents->addWidget(availableEventListFrame);

    verticalLayoutButtons = named(new QVBoxLayout(), "verticalLayoutButtons");
    addSelectedEventButton = named(new QToolButton(dialog), "addSelectedEventButton");
    addSelectedEventButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    removeSelectedEventButton = named(new QToolButton(dialog), "removeSelectedEventButton");
    removeSelectedEventButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayoutButtons->addItem(verticalSpacer());
    verticalLayoutButtons->addWidget(addSelectedEventButton);
    verticalLayoutButtons->addWidget(removeSelectedEventButton);
    verticalLayoutButtons->addItem(verticalSpacer());

    verticalLayoutSelectedEvents = named(new QVBoxLayout(), "verticalLayoutSelectedEvents");
    selectedEventLabel = named(new QLabel(dialog), "selectedEventLabel");
    selectedEventList = named(new QListView(dialog), "selectedEventList");
    selectedEventList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalLayoutSelectedEvents->addWidget(selectedEventLabel);
    verticalLayoutSelectedEvents->addWidget(selectedEventList);

    horizontalLayoutEventSelection->addLayout(verticalLayoutAvailableEvents);
    horizontalLayoutEventSelection->addLayout(verticalLayoutButtons);
    horizontalLayoutEventSelection->addLayout(verticalLayoutSelectedEvents);
    verticalLayout->addLayout(horizontalLayoutEventSelection);
}

void CpuMetricConfigDialog::Form::setupCommandLineRow(QDialog *dialog)
{
    horizontalLayoutCommandLine = named(new QHBoxLayout(), "horizontalLayoutCommandLine");
    cmdLineLabel = named(new QLabel(dialog), "cmdLineLabel");
    cmdLineEdit = named(new QLineEdit(dialog), "cmdLineEdit");
    cmdLineEdit->setReadOnly(true);
    horizontalLayoutCommandLine->addWidget(cmdLineLabel);
    horizontalLayoutCommandLine->addWidget(cmdLineEdit);
    verticalLayout->addLayout(horizontalLayoutCommandLine);
}

void CpuMetricConfigDialog::Form::setupButtonRow(QDialog *dialog)
{
    horizontalLayout_3 = named(new QHBoxLayout(), "horizontalLayout_3");
    helpButton = named(new QPushButton(dialog), "helpButton");
    okButton = named(new QPushButton(dialog), "okButton");
    cancelButton = named(new QPushButton(dialog), "cancelButton");
    horizontalLayout_3->addWidget(helpButton);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_3->addWidget(okButton);
    horizontalLayout_3->addWidget(cancelButton);
    verticalLayout->addLayout(horizontalLayout_3);
}

void CpuMetricConfigDialog::Form::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(CpuMetricConfigDialog::tr("Configure Perf Metrics"));
    probesLabel->setText(CpuMetricConfigDialog::tr("Target Host:"));
    fromCategoryLabel->setText(CpuMetricConfigDialog::tr("Filter available events:"));
    categoryFilter->setToolTip(CpuMetricConfigDialog::tr("Filter by event category"));
    availableEventFilterEdit->setToolTip(CpuMetricConfigDialog::tr("Filter by name"));
    availableEventFilterEdit->setPlaceholderText(CpuMetricConfigDialog::tr("Filter by event name"));
    avaiableEventLabel->setText(CpuMetricConfigDialog::tr("Available Events"));
    addSelectedEventButton->setText(CpuMetricConfigDialog::tr(">>"));
    addSelectedEventButton->setToolTip(CpuMetricConfigDialog::tr("Add selected event"));
    removeSelectedEventButton->setText(CpuMetricConfigDialog::tr("<<"));
    removeSelectedEventButton->setToolTip(CpuMetricConfigDialog::tr("Remove selected events"));
    selectedEventLabel->setText(CpuMetricConfigDialog::tr("Selected Events"));
    cmdLineLabel->setText(CpuMetricConfigDialog::tr("Command Line:"));
    helpButton->setText(CpuMetricConfigDialog::tr("Help"));
    okButton->setText(CpuMetricConfigDialog::tr("Ok"));
    cancelButton->setText(CpuMetricConfigDialog::tr("Cancel"));
}

CpuMetricConfigDialog::CpuMetricConfigDialog(const CpuMetricConfiguration &configuration, QWidget *parent)
    : QDialog(parent), m_form(std::make_unique<Form>()), m_model(new CpuMetricConfigDialogModel(configuration, this))
{
    Form &form = *m_form;
    form.setupUi(this);

    form.availableEventList->setItemDelegate(new HtmlItemDelegate(form.availableEventList));
    form.selectedEventList->setItemDelegate(new HtmlItemDelegate(form.availableEventList));

    form.okButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    form.cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    form.helpButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    form.clearNameFilterButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));

    connect(form.helpButton, &QPushButton::clicked, this, &CpuMetricConfigDialog::helpRequested);

    // Events already chosen are drawn disabled; make that visible where
    // the style draws disabled text like any other.
    QPalette palette = QApplication::palette();
    if (palette.color(QPalette::Disabled, QPalette::Text) == palette.color(QPalette::Active, QPalette::Text)) {
        palette.setBrush(QPalette::Disabled, QPalette::Text, QBrush(Qt::gray, Qt::SolidPattern));
        setPalette(palette);
    }

    bindModel();
    m_model->refreshTargetHosts();
    form.availableEventList->setFocus(Qt::OtherFocusReason);
}

CpuMetricConfigDialog::~CpuMetricConfigDialog() = default;

CpuMetricConfiguration CpuMetricConfigDialog::configuration() const
{
    return m_model->configuration();
}

void CpuMetricConfigDialog::bindModel()
{
    Form &form = *m_form;
    form.availableTargetHostCombobox->setModel(m_model->targetHostListModel());
    form.categoryFilter->setModel(m_model->categoryListModel());
    form.availableEventList->setModel(m_model->availableEventModel());
    form.availableEventList->setSelectionModel(m_model->availableEventSelectionModel());
    form.selectedEventList->setModel(m_model->selectedEventModel());
    form.selectedEventList->setSelectionModel(m_model->selectedEventSelectionModel());

    CpuMetricConfigDialogModel *model = m_model;
    connect(model, &CpuMetricConfigDialogModel::updateViewCommandLine, form.cmdLineEdit, &QLineEdit::setText);
    connect(model, &CpuMetricConfigDialogModel::updateMessage, form.messageLabel, &QLabel::setText);
    connect(model, &CpuMetricConfigDialogModel::updateSelectedHost, form.availableTargetHostCombobox,
            &QComboBox::setCurrentIndex);
    connect(model, &CpuMetricConfigDialogModel::updateSelectedCategoryFilter, form.categoryFilter,
            &QComboBox::setCurrentIndex);
    connect(model, &CpuMetricConfigDialogModel::updateViewActionsEnabled, form.addSelectedEventButton,
            &QWidget::setEnabled);
    connect(model, &CpuMetricConfigDialogModel::updateViewActionsEnabled, form.removeSelectedEventButton,
            &QWidget::setEnabled);
    connect(form.availableTargetHostCombobox, QOverload<int>::of(&QComboBox::currentIndexChanged), model,
            &CpuMetricConfigDialogModel::setSelectedHost);
    QComboBox *categories = form.categoryFilter;
    connect(categories, QOverload<int>::of(&QComboBox::currentIndexChanged), model,
            [categories, model](int index) { model->setCategoryFilter(categories->itemText(index)); });
    connect(form.addSelectedEventButton, &QToolButton::clicked, model, &CpuMetricConfigDialogModel::addSelectedEvents);
    connect(form.availableEventList, &QListView::doubleClicked, model, &CpuMetricConfigDialogModel::addSelectedEvents);
    connect(form.availableEventFilterEdit, &QLineEdit::textChanged, model, &CpuMetricConfigDialogModel::setFilter);
    connect(form.removeSelectedEventButton, &QToolButton::clicked, model,
            &CpuMetricConfigDialogModel::removeSelectedEvents);
    connect(form.selectedEventList, &QListView::doubleClicked, model, &CpuMetricConfigDialogModel::removeSelectedEvents);

    const struct
    {
        QListView *list;
        QToolButton *button;
        QList<int> keys;
    } keyedLists[] = {
        {form.availableEventList, form.addSelectedEventButton,
         {Qt::Key_Right, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}},
        {form.selectedEventList, form.removeSelectedEventButton,
         {Qt::Key_Delete, Qt::Key_Left, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}},
    };
    for (const auto &keyed : keyedLists) {
        auto *listener = new KeyPressListener(keyed.keys, this);
        connect(listener, qOverload<>(&KeyPressListener::keyPressed), keyed.button, &QToolButton::click);
        keyed.list->installEventFilter(listener);
    }
}
