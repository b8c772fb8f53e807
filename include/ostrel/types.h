#ifndef OSTREL_TYPES_H
#define OSTREL_TYPES_H
// placeholder: the address value types are written by the grammar work
#include <ostrel/ostrel_export.h>
#endif
