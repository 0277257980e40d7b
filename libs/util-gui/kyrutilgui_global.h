/*
 * Marks the library's symbols as exported while the library itself is built and as imported for
 * code that uses it.
 */
#pragma once

#include <QtGlobal>

#if defined(KYR_UTIL_GUI_LIBRARY)
#  define KYR_UTIL_GUI_EXPORT Q_DECL_EXPORT
#else
#  define KYR_UTIL_GUI_EXPORT Q_DECL_IMPORT
#endif
