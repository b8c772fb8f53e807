#ifndef OSTREL_OSTREL_H
#define OSTREL_OSTREL_H

// Everything of the Ostrel library in one include.

#include <ostrel/ostrel_export.h>
#include <ostrel/types.h>
#include <ostrel/headers.h>
#include <ostrel/headerparsing.h>
#include <ostrel/util.h>
#include <ostrel/contentindex.h>
#include <ostrel/defect.h>
#include <ostrel/content.h>
#include <ostrel/dateformatter.h>
#include <ostrel/mdn.h>
#include <ostrel/mailbox.h>
#include <ostrel/readabletext.h>

#endif
