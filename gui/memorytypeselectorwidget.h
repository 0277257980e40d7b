#pragma once

// The "Allocations from:" chooser of the memory-debugging views: asks the
// debugged processes which kinds of memory they allocate from (host, each
// GPU device, persistent memory), offers them in a combo box with host
// memory first, and tells its owner when the user picks another one.

#include "gui/morphable.h"
#include "protocol/replies/memorytype.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class Command;
class Response;

namespace Ui {
class MemoryTypeSelectorWidget;
}

class MemoryTypeSelectorWidget : public QWidget, public Morphable
{
    Q_OBJECT

public:
    explicit MemoryTypeSelectorWidget(QWidget *parent = nullptr);
    ~MemoryTypeSelectorWidget() override;

    // Host memory until an answer has arrived.
    MemoryType currentMemoryType() const;
    QStringList memoryTypeNames() const;
    // Selects the item of exactly this text; nothing when there is none.
    void setCurrentMemoryTypeName(const QString &name);

    // "Host", "GPU <device>", "PMDK"; empty for any other kind.
    static QString memoryTypeName(const MemoryType &type);

signals:
    void memoryTypeChanged();

public slots:
    // Asks all processes of the session again; the shown list stays until
    // the answer arrives. Nothing outside a session.
    void refresh();
    // The merged answer; repopulating emits no memoryTypeChanged().
    void populateMemoryTypes(Command *command, Response *response);

private slots:
    void comboIndexChanged(int index);

private:
    std::unique_ptr<Ui::MemoryTypeSelectorWidget> ui;
    QList<MemoryType> m_memoryTypes;
};
