#pragma once

// A label that looks like the platform's tool-tip window, for rendering tool
// tips into pictures.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QLabel>

class KYR_UTIL_GUI_EXPORT TipLabel : public QLabel
{
    Q_OBJECT

public:
    TipLabel(const QString &text, QWidget *parent);
};
