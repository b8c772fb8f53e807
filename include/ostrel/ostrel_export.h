/*
 * Exports the marked symbols if OSTREL_BUILDING_LIBRARY is defined before inclusion, otherwise
 * imports them.
 */
#ifndef OSTREL_EXPORT_H
#define OSTREL_EXPORT_H

#include <QtGlobal>

#if defined(OSTREL_BUILDING_LIBRARY)
#define OSTREL_EXPORT Q_DECL_EXPORT
#else
#define OSTREL_EXPORT Q_DECL_IMPORT
#endif

#endif
