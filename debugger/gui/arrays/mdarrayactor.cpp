#include "debugger/gui/arrays/mdarrayactor.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MDArrayActor::MDArrayActor(QWidget *parent, const QString &expression)
    : QObject(parent), m_viewer(std::make_unique<QDialog>(parent))
{
    setObjectName(QStringLiteral("MDArrayActor"));
    m_viewer->setObjectName(QStringLiteral("MDArrayViewer"));
    m_viewer->setWindowTitle(tr("Multi-Dimensional Array Viewer"));
    m_viewer->resize(600, 640);
    m_viewer->setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(m_viewer.get());
    auto *form = new QFormLayout;
    m_expression = new QLineEdit(expression, m_viewer.get());
    m_expression->setObjectName(QStringLiteral("arrayExpression"));
    form->addRow(tr("Array Expression:"), m_expression);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Close, m_viewer.get());
    connect(buttons, &QDialogButtonBox::rejected, m_viewer.get(), &QDialog::hide);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { emit launchAssistant(QStringLiteral("kyr/multi_dimensional_array_viewer.html")); });
    layout->addWidget(buttons);
}

MDArrayActor::~MDArrayActor() = default;

QString MDArrayActor::expression() const { return m_expression->text(); }

void MDArrayActor::show()
{
    m_viewer->show();
    m_viewer->raise();
}

void MDArrayActor::sessionTerminating() { deleteLater(); }
