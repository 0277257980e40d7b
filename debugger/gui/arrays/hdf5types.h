#pragma once

// Which HDF5 element type stands for the debugger's type text of one array
// element, for the array exports and the 3-D view: the native numeric types
// and three complex compounds of two native floating members ("real" and
// "imaginary"). Anything else (pointers, arrays, aggregates, logicals, ...)
// is no basic type and maps to -1.
//
// The compounds are made on first use and live for the rest of the process.
// Element sizes and member offsets are those of the native types of this
// machine, so the element count of a run of raw bytes agrees with the type
// written.

#include <QString>

#include <hdf5.h>

// An HDF5 type identifier, or -1 when the text names no basic type.
hid_t hdf5TypeForName(const QString &typeText);

// The size in bytes of one element of a type that hdf5TypeForName returns.
// Any other identifier is a programming error and ends the program.
size_t hdf5ElementSize(hid_t type);

// The three complex compounds (made on first call).
hid_t hdf5ComplexFloatType();
hid_t hdf5ComplexDoubleType();
hid_t hdf5ComplexLongDoubleType();
bool hdf5IsComplexType(hid_t type);

// The size of one member of a type (the type itself, or a compound's
// "real" part); what a byte swap turns around.
size_t hdf5ScalarSize(hid_t type);
