#pragma once

// A small number for each distinct function name, the same for the whole
// run of the program and for every thread: 0 for the first name asked for,
// then 1, 2 and so on. Tables that are indexed by function find a name's
// entry through its number instead of hashing its text again.

#include <QString>

int functionNameId(const QString &name);
