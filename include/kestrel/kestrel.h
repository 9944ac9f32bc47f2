/* The entry points libkestrel exports under plain names, for the print
 * layer and any other loader: the job setup entry with its setup record,
 * and the build stamp. Usable from C and C++. */
#ifndef KESTREL_KESTREL_H
#define KESTREL_KESTREL_H

#include <kestrel/setup.h>
#include <kestrel/version.h>

#endif
