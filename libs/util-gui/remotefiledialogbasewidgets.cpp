// The file dialog's form, its widget classes and their wiring, the path
// completer, the context menu, the keys of the views and the proxy model.

#include "libs/util-gui/remotefiledialogbase.h"

#include "libs/util-gui/filedialogcolumns.h"
#include "libs/util-gui/remotefiledialogbase_p.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remotefilesystemmodel_p.h"
#include "libs/util-gui/remotesidebar.h"
#include "libs/util-gui/remoteurlmodel.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *formToolButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

void setToolTexts(QToolButton *button, const QString &tip, const QString &description)
{
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAccessibleDescription(description);
}

} // namespace

// ---- the form -------------------------------------------------------------

void RemoteFileDialogBaseForm::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("RemoteFileDialogBase"));
    dialog->resize(521, 316);
    dialog->setSizeGripEnabled(true);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    lookInLabel = new QLabel(dialog);
    lookInLabel->setObjectName(QStringLiteral("lookInLabel"));
    gridLayout->addWidget(lookInLabel, 0, 0);

    hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    lookInCombo = new RemoteFileDialogBaseComboBox(dialog);
    lookInCombo->setObjectName(QStringLiteral("lookInCombo"));
    QSizePolicy lookInPolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lookInPolicy.setHorizontalStretch(1);
    lookInCombo->setSizePolicy(lookInPolicy);
    lookInCombo->setMinimumSize(QSize(50, 0));
    hboxLayout->addWidget(lookInCombo);
    backButton = formToolButton(dialog, "backButton");
    forwardButton = formToolButton(dialog, "forwardButton");
    toParentButton = formToolButton(dialog, "toParentButton");
    newFolderButton = formToolButton(dialog, "newFolderButton");
    listModeButton = formToolButton(dialog, "listModeButton");
    detailModeButton = formToolButton(dialog, "detailModeButton");
    for (QToolButton *button :
         {backButton, forwardButton, toParentButton, newFolderButton, listModeButton, detailModeButton})
        hboxLayout->addWidget(button);
    gridLayout->addLayout(hboxLayout, 0, 1, 1, 2);

    splitter = new QSplitter(Qt::Horizontal, dialog);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sidebar = new RemoteSidebar(splitter);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    splitter->addWidget(sidebar);
    frame = new QFrame(splitter);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    vboxLayout = new QVBoxLayout(frame);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(0);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(frame);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    vboxLayout1 = new QVBoxLayout(page);
    vboxLayout1->setObjectName(QStringLiteral("vboxLayout1"));
    vboxLayout1->setSpacing(0);
    vboxLayout1->setContentsMargins(0, 0, 0, 0);
    listView = new RemoteFileDialogBaseListView(page);
    listView->setObjectName(QStringLiteral("listView"));
    vboxLayout1->addWidget(listView);
    stackedWidget->addWidget(page);
    page_2 = new QWidget;
    page_2->setObjectName(QStringLiteral("page_2"));
    vboxLayout2 = new QVBoxLayout(page_2);
    vboxLayout2->setObjectName(QStringLiteral("vboxLayout2"));
    vboxLayout2->setSpacing(0);
    vboxLayout2->setContentsMargins(0, 0, 0, 0);
    treeView = new RemoteFileDialogBaseTreeView(page_2);
    treeView->setObjectName(QStringLiteral("treeView"));
    vboxLayout2->addWidget(treeView);
    stackedWidget->addWidget(page_2);
    vboxLayout->addWidget(stackedWidget);
    splitter->addWidget(frame);
    gridLayout->addWidget(splitter, 1, 0, 1, 3);

    fileNameLabel = new QLabel(dialog);
    fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    fileNameLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    fileNameLabel->setMinimumSize(QSize(0, 0));
    gridLayout->addWidget(fileNameLabel, 2, 0);
    fileNameEdit = new RemoteFileDialogBaseLineEdit(dialog);
    fileNameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    QSizePolicy editPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    editPolicy.setHorizontalStretch(1);
    fileNameEdit->setSizePolicy(editPolicy);
    gridLayout->addWidget(fileNameEdit, 2, 1);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Vertical);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    gridLayout->addWidget(buttonBox, 2, 2, 2, 1);
    fileTypeLabel = new QLabel(dialog);
    fileTypeLabel->setObjectName(QStringLiteral("fileTypeLabel"));
    fileTypeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(fileTypeLabel, 3, 0);
    fileTypeCombo = new QComboBox(dialog);
    fileTypeCombo->setObjectName(QStringLiteral("fileTypeCombo"));
    fileTypeCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gridLayout->addWidget(fileTypeCombo, 3, 1);

    fileNameLabel->setBuddy(fileNameEdit);
    QWidget *tabOrder[] = {lookInCombo,    backButton, forwardButton, toParentButton, newFolderButton,
                           listModeButton, detailModeButton, sidebar, listView,       fileNameEdit,
                           fileTypeCombo,  buttonBox,  treeView};
    for (size_t i = 1; i < sizeof(tabOrder) / sizeof(tabOrder[0]); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    retranslateUi();
    stackedWidget->setCurrentIndex(0);
}

void RemoteFileDialogBaseForm::retranslateUi()
{
    lookInLabel->setText(RemoteFileDialogBase::tr("Look in:"));
    setToolTexts(backButton, RemoteFileDialogBase::tr("Back"), RemoteFileDialogBase::tr("Go back"));
    setToolTexts(forwardButton, RemoteFileDialogBase::tr("Forward"), RemoteFileDialogBase::tr("Go forward"));
    setToolTexts(toParentButton, RemoteFileDialogBase::tr("Parent Directory"),
                 RemoteFileDialogBase::tr("Go to the parent directory"));
    setToolTexts(newFolderButton, RemoteFileDialogBase::tr("Create New Folder"),
                 RemoteFileDialogBase::tr("Create a New Folder"));
    setToolTexts(listModeButton, RemoteFileDialogBase::tr("List View"),
                 RemoteFileDialogBase::tr("Change to list view mode"));
    setToolTexts(detailModeButton, RemoteFileDialogBase::tr("Detail View"),
                 RemoteFileDialogBase::tr("Change to detail view mode"));
    fileTypeLabel->setText(RemoteFileDialogBase::tr("Files of type:"));
}

// ---- building and wiring --------------------------------------------------

void RemoteFileDialogBasePrivate::createWidgets()
{
    model = new RemoteFileSystemModel(q);
    model->setObjectName(QStringLiteral("qt_filesystem_model"));
    model->setNameFilterDisables(false);
    model->privateState()->setSortRecursive(false);
    QObject::connect(model, &RemoteFileSystemModel::fileRenamed, q, slot(&RemoteFileDialogBasePrivate::_q_fileRenamed));
    QObject::connect(model, &RemoteFileSystemModel::rootPathChanged, q,
                     slot(&RemoteFileDialogBasePrivate::_q_pathChanged));
    rowsInsertedConnection = QObject::connect(model, &QAbstractItemModel::rowsInserted, q,
                                              slot(&RemoteFileDialogBasePrivate::_q_rowsInserted));
    model->setReadOnly(false);

    ui.setupUi(q);
    ui.sidebar->initPlaces(model, {QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())});
    QObject::connect(ui.sidebar, &RemoteSidebar::goToUrl, q, slot(&RemoteFileDialogBasePrivate::_q_goToUrl));
    QObject::connect(ui.buttonBox, &QDialogButtonBox::accepted, q, &RemoteFileDialogBase::accept);
    QObject::connect(ui.buttonBox, &QDialogButtonBox::rejected, q, &RemoteFileDialogBase::reject);

    ui.lookInCombo->init(this);
    QObject::connect(ui.lookInCombo, &QComboBox::textActivated, q, slot(&RemoteFileDialogBasePrivate::_q_goToDirectory));
    ui.lookInCombo->setInsertPolicy(QComboBox::NoInsert);
    ui.lookInCombo->setDuplicatesEnabled(false);

    ui.fileNameEdit->init(this);
    completer = new RemoteFSCompleter(model, q);
    ui.fileNameEdit->setCompleter(completer);
    QObject::connect(ui.fileNameEdit, &QLineEdit::textChanged, q,
                     slot(&RemoteFileDialogBasePrivate::_q_autoCompleteFileName));
    QObject::connect(ui.fileNameEdit, &QLineEdit::textChanged, q, slot(&RemoteFileDialogBasePrivate::_q_updateOkButton));
    QObject::connect(ui.fileNameEdit, &QLineEdit::returnPressed, q, &RemoteFileDialogBase::accept);

    ui.fileTypeCombo->setDuplicatesEnabled(false);
    ui.fileTypeCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui.fileTypeCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(ui.fileTypeCombo, QOverload<int>::of(&QComboBox::activated), q,
                     slot(&RemoteFileDialogBasePrivate::_q_useNameFilter));
    QObject::connect(ui.fileTypeCombo, &QComboBox::textActivated, q,
                     &RemoteFileDialogBase::filterSelected);

    setUpViews();
    ui.splitter->setStretchFactor(ui.splitter->indexOf(ui.splitter->widget(1)), QSizePolicy::Expanding);
    createToolButtons();
}

void RemoteFileDialogBasePrivate::setUpViews()
{
    ui.listView->init(this);
    ui.listView->setModel(model);
    QObject::connect(ui.listView, &QAbstractItemView::activated, q,
                     slot(&RemoteFileDialogBasePrivate::_q_enterDirectory));
    QObject::connect(ui.listView, &QWidget::customContextMenuRequested, q,
                     slot(&RemoteFileDialogBasePrivate::_q_showContextMenu));
    auto *listDelete = new QShortcut(QKeySequence(QKeySequence::Delete), ui.listView);
    QObject::connect(listDelete, &QShortcut::activated, q, slot(&RemoteFileDialogBasePrivate::_q_deleteCurrent));

    ui.treeView->init(this);
    ui.treeView->setModel(model);
    QHeaderView *header = ui.treeView->header();
    FileDialogColumns::fit(ui.treeView, FileDialogColumns::detailSamples());
    QObject::connect(q, &RemoteFileDialogBase::directoryEntered, ui.treeView,
                     [view = ui.treeView] { FileDialogColumns::refit(view); });
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *showActionGroup = new QActionGroup(q);
    showActionGroup->setExclusive(false);
    QObject::connect(showActionGroup, &QActionGroup::triggered, q, slot(&RemoteFileDialogBasePrivate::_q_showHeader));
    QAbstractItemModel *abstractModel = proxyModel ? static_cast<QAbstractItemModel *>(proxyModel) : model;
    for (int i = 1; i < abstractModel->columnCount(QModelIndex()); ++i) {
        auto *showHeader = new QAction(showActionGroup);
        showHeader->setCheckable(true);
        showHeader->setChecked(true);
        header->addAction(showHeader);
    }
    shareSelectionModel();
    QObject::connect(ui.treeView, &QAbstractItemView::activated, q,
                     slot(&RemoteFileDialogBasePrivate::_q_enterDirectory));
    QObject::connect(ui.treeView, &QWidget::customContextMenuRequested, q,
                     slot(&RemoteFileDialogBasePrivate::_q_showContextMenu));
    auto *treeDelete = new QShortcut(QKeySequence(QKeySequence::Delete), ui.treeView);
    QObject::connect(treeDelete, &QShortcut::activated, q, slot(&RemoteFileDialogBasePrivate::_q_deleteCurrent));
    connectSelectionModel();
}

// Both views share the list view's selection model.
void RemoteFileDialogBasePrivate::shareSelectionModel()
{
    QItemSelectionModel *old = ui.treeView->selectionModel();
    ui.treeView->setSelectionModel(ui.listView->selectionModel());
    if (old != ui.listView->selectionModel())
        delete old;
}

void RemoteFileDialogBasePrivate::connectSelectionModel()
{
    QItemSelectionModel *selections = ui.listView->selectionModel();
    QObject::connect(selections, &QItemSelectionModel::selectionChanged, q,
                     slot(&RemoteFileDialogBasePrivate::_q_selectionChanged));
    QObject::connect(selections, &QItemSelectionModel::currentChanged, q,
                     slot(&RemoteFileDialogBasePrivate::_q_currentChanged));
}

void RemoteFileDialogBasePrivate::createToolButtons()
{
    struct ButtonSpec
    {
        QToolButton *button;
        QStyle::StandardPixmap icon;
        bool enabled;
        void (RemoteFileDialogBasePrivate::*slot)();
    };
    const ButtonSpec specs[] = {
        {ui.backButton, QStyle::SP_ArrowBack, false, &RemoteFileDialogBasePrivate::_q_navigateBackward},
        {ui.forwardButton, QStyle::SP_ArrowForward, false, &RemoteFileDialogBasePrivate::_q_navigateForward},
        {ui.toParentButton, QStyle::SP_FileDialogToParent, false, &RemoteFileDialogBasePrivate::_q_navigateToParent},
        {ui.listModeButton, QStyle::SP_FileDialogListView, true, &RemoteFileDialogBasePrivate::_q_showListView},
        {ui.detailModeButton, QStyle::SP_FileDialogDetailedView, true, &RemoteFileDialogBasePrivate::_q_showDetailsView},
        {ui.newFolderButton, QStyle::SP_FileDialogNewFolder, false, &RemoteFileDialogBasePrivate::_q_createDirectory},
    };
    const int side = ui.fileNameEdit->sizeHint().height();
    for (const ButtonSpec &spec : specs) {
        spec.button->setIcon(q->style()->standardIcon(spec.icon, nullptr, q));
        spec.button->setEnabled(spec.enabled);
        spec.button->setAutoRaise(true);
        spec.button->setFixedSize(side, side);
        QObject::connect(spec.button, &QAbstractButton::clicked, q, slot(spec.slot));
    }
    ui.listModeButton->setDown(true);
}

// ---- proxy model and views ------------------------------------------------

void RemoteFileDialogBase::setProxyModel(QAbstractProxyModel *proxy)
{
    if (proxy == d->proxyModel)
        return;
    const QModelIndex root = d->mapToSource(d->ui.listView->rootIndex());
    disconnect(d->rowsInsertedConnection);

    if (proxy) {
        proxy->setParent(this);
        d->proxyModel = proxy;
        proxy->setSourceModel(d->model);
        d->ui.listView->setModel(proxy);
        d->ui.treeView->setModel(proxy);
        d->completer->setModel(proxy);
        d->completer->proxyModel = proxy;
    } else {
        d->proxyModel = nullptr;
        d->ui.listView->setModel(d->model);
        d->ui.treeView->setModel(d->model);
        d->completer->setModel(d->model);
        d->completer->sourceModel = d->model;
        d->completer->proxyModel = nullptr;
    }
    d->rowsInsertedConnection = connect(proxy ? static_cast<QAbstractItemModel *>(proxy) : d->model,
                                        &QAbstractItemModel::rowsInserted, this,
                                        d->slot(&RemoteFileDialogBasePrivate::_q_rowsInserted));
    d->shareSelectionModel();
    d->setRootIndex(root);
    d->connectSelectionModel();
}

QAbstractProxyModel *RemoteFileDialogBase::proxyModel() const
{
    return d->proxyModel;
}

void RemoteFileDialogBase::setItemDelegate(QAbstractItemDelegate *delegate)
{
    d->ui.listView->setItemDelegate(delegate);
    d->ui.treeView->setItemDelegate(delegate);
}

QAbstractItemDelegate *RemoteFileDialogBase::itemDelegate() const
{
    return d->ui.listView->itemDelegate();
}

void RemoteFileDialogBase::setIconProvider(QFileIconProvider *provider)
{
    d->model->setIconProvider(provider);
    RemoteUrlModel *places = d->ui.sidebar->urlModel();
    places->resetUrls(places->placeUrls());
}

QFileIconProvider *RemoteFileDialogBase::iconProvider() const
{
    return d->model->iconProvider();
}

QModelIndex RemoteFileDialogBasePrivate::mapToSource(const QModelIndex &index) const
{
    return proxyModel ? proxyModel->mapToSource(index) : index;
}

QModelIndex RemoteFileDialogBasePrivate::mapFromSource(const QModelIndex &index) const
{
    return proxyModel ? proxyModel->mapFromSource(index) : index;
}

QModelIndex RemoteFileDialogBasePrivate::rootIndex() const
{
    return mapToSource(ui.listView->rootIndex());
}

void RemoteFileDialogBasePrivate::setRootIndex(const QModelIndex &index) const
{
    const QModelIndex shown = mapFromSource(index);
    ui.treeView->setRootIndex(shown);
    ui.listView->setRootIndex(shown);
}

QAbstractItemView *RemoteFileDialogBasePrivate::currentView() const
{
    if (ui.stackedWidget->currentWidget() == ui.listView->parent())
        return ui.listView;
    return ui.treeView;
}

QString RemoteFileDialogBasePrivate::rootPath() const
{
    return model->rootPath();
}

QString RemoteFileDialogBasePrivate::lineEditText() const
{
    return ui.fileNameEdit->text();
}

void RemoteFileDialogBasePrivate::setLineEditText(const QString &text)
{
    ui.fileNameEdit->setText(text);
}

// ---- context menu ---------------------------------------------------------

void RemoteFileDialogBasePrivate::_q_showContextMenu(const QPoint &position)
{
    QAbstractItemView *view = q->viewMode() == QFileDialog::List ? static_cast<QAbstractItemView *>(ui.listView)
                                                                  : ui.treeView;
    QModelIndex index = view->indexAt(position);
    index = mapToSource(index.sibling(index.row(), 0));
    QMenu menu(view);
    if (index.isValid()) {
        const bool writable =
            index.parent().data(RemoteFileSystemModel::FilePermissions).toInt() & QFile::WriteOwner;
        renameAction->setEnabled(!model->isReadOnly() && writable);
        deleteAction->setEnabled(!model->isReadOnly() && writable);
        menu.addAction(renameAction);
        menu.addAction(deleteAction);
        menu.addSeparator();
    }
    menu.addAction(showHiddenAction);
    if (ui.newFolderButton->isVisible()) {
        newFolderAction->setEnabled(ui.newFolderButton->isEnabled());
        menu.addAction(newFolderAction);
    }
    menu.exec(view->viewport()->mapToGlobal(position));
}

// ---- keys -----------------------------------------------------------------

bool RemoteFileDialogBasePrivate::itemViewKeyboardEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        _q_navigateToParent();
        return true;
    case Qt::Key_Back:
        _q_navigateBackward();
        return true;
    case Qt::Key_Left:
        if (event->modifiers() == Qt::AltModifier) {
            _q_navigateBackward();
            return true;
        }
        break;
    case Qt::Key_Escape:
        q->hide();
        return true;
    default:
        break;
    }
    return false;
}

void RemoteFileDialogBaseLineEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    QLineEdit::keyPressEvent(event);
    if (key != Qt::Key_Escape)
        event->accept();
}

void RemoteFileDialogBaseListView::init(RemoteFileDialogBasePrivate *d_pointer)
{
    d_ptr = d_pointer;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragDropMode(QAbstractItemView::InternalMove);
}

// Thirty rows of the first row's height, however few rows are shown.
static int remoteDialogViewHeight(const QAbstractItemView *view)
{
    const QModelIndex first = view->model() ? view->model()->index(0, 0, view->rootIndex()) : QModelIndex();
    const int rowHeight = qMax(10, first.isValid() ? view->sizeHintForIndex(first).height() : 0);
    return 30 * rowHeight;
}

QSize RemoteFileDialogBaseListView::sizeHint() const
{
    return QSize(QListView::sizeHint().width() * 2, remoteDialogViewHeight(this));
}

void RemoteFileDialogBaseListView::keyPressEvent(QKeyEvent *event)
{
    if (!d_ptr->itemViewKeyboardEvent(event))
        QListView::keyPressEvent(event);
    event->accept();
}

void RemoteFileDialogBaseTreeView::init(RemoteFileDialogBasePrivate *d_pointer)
{
    d_ptr = d_pointer;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSortingEnabled(true);
    header()->setSortIndicator(0, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    setTextElideMode(Qt::ElideMiddle);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragDropMode(QAbstractItemView::InternalMove);
}

QSize RemoteFileDialogBaseTreeView::sizeHint() const
{
    return QSize(header()->sizeHint().width() * 4, remoteDialogViewHeight(this));
}

void RemoteFileDialogBaseTreeView::keyPressEvent(QKeyEvent *event)
{
    if (!d_ptr->itemViewKeyboardEvent(event))
        QTreeView::keyPressEvent(event);
    event->accept();
}

// ---- look-in combo --------------------------------------------------------

void RemoteFileDialogBaseComboBox::init(RemoteFileDialogBasePrivate *d_pointer)
{
    d_ptr = d_pointer;
    urlModel = new RemoteUrlModel(this);
    urlModel->showsFullPaths = true;
    urlModel->attachFileSystemModel(d_ptr->model);
    setModel(urlModel);
}

void RemoteFileDialogBaseComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect editRect = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int width = editRect.width() - option.iconSize.width() - 4;
    option.currentText = painter.fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, width);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- completion -----------------------------------------------------------

RemoteFSCompleter::RemoteFSCompleter(RemoteFileSystemModel *model, QObject *parent)
    : QCompleter(model, parent), sourceModel(model)
{
    setCaseSensitivity(Qt::CaseInsensitive);
}

RemoteFileSystemModel *RemoteFSCompleter::fileSystemModel() const
{
    if (proxyModel)
        return qobject_cast<RemoteFileSystemModel *>(proxyModel->sourceModel());
    return sourceModel;
}

QString RemoteFSCompleter::pathFromIndex(const QModelIndex &index) const
{
    const RemoteFileSystemModel *fsModel = fileSystemModel();
    if (!fsModel)
        return QString();
    const QString rootPath = fsModel->rootPath();
    const QString path = index.data(RemoteFileSystemModel::FilePathRole).toString();
    if (!rootPath.isEmpty() && path.startsWith(rootPath)) {
        QString relative = path.mid(rootPath.length());
        if (!rootPath.endsWith(QLatin1Char('/')) && !relative.isEmpty())
            relative.remove(0, 1);
        return relative;
    }
    return path;
}

QStringList RemoteFSCompleter::splitPath(const QString &path) const
{
    if (path.isEmpty())
        return QStringList(completionPrefix());

    const QChar separator = QLatin1Char('/');
    QString expanded = path;
    if (auto *dialog = qobject_cast<RemoteFileDialogBase *>(parent())) {
        bool didExpand = false;
        expanded = dialog->tildeExpansion(path, &didExpand);
        if (didExpand && fileSystemModel()) {
            RemoteFileSystemModel *fsModel = fileSystemModel();
            fsModel->fetchMore(fsModel->index(expanded));
        }
    }

    QStringList parts = expanded.split(separator);
    if (expanded.startsWith(separator))
        parts[0] = QString(separator);
    const bool startsFromRoot = expanded.startsWith(separator) || parts.constFirst().endsWith(QLatin1Char(':'));
    if (parts.count() == 1 || (parts.count() > 1 && !startsFromRoot)) {
        const RemoteFileSystemModel *fsModel = fileSystemModel();
        const QString rootPath = fsModel ? fsModel->rootPath() : QString();
        if (rootPath.contains(separator) && rootPath != path) {
            QStringList rootParts = splitPath(rootPath);
            while (!parts.isEmpty() && !rootParts.isEmpty() && parts.constFirst() == QLatin1String("..")) {
                parts.removeFirst();
                rootParts.removeLast();
            }
            if (!rootParts.isEmpty() && rootParts.constLast().isEmpty())
                rootParts.removeLast();
            return rootParts + parts;
        }
    }
    return parts;
}
