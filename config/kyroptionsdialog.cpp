#include "config/kyroptionsdialog.h"

KyrOptionsDialog::KyrOptionsDialog(QWidget *parent) : OptionsDialog(parent) {}
