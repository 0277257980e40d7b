#pragma once

// The list of the string-list editor: confirming an empty edit removes the
// entry.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QListView>

namespace Ui {

class KYR_UTIL_GUI_EXPORT StringListView : public QListView
{
    Q_OBJECT

public:
    explicit StringListView(QWidget *parent = nullptr);

protected slots:
    void commitData(QWidget *editor) override;
};

} // namespace Ui
