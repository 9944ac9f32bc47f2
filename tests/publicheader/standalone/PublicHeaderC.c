/* The public headers compiled as C (C99, no extensions), and C code that
 * calls the library through them. */
#include <kestrel/kestrel.h>

#include <string.h>

#include "publicheader/LayoutRows.h"

static const struct LayoutRow rows[] = {KESTREL_LAYOUT_ROWS};

size_t PublicLayoutC(const struct LayoutRow** out) {
    *out = rows;
    return sizeof rows / sizeof rows[0];
}

int CallLibraryFromC(char update[5]) {
    VersionRecord* record = GetVersionInfo();
    XQemPrinterSetup* (*setup)(XQemPrinterSetup*) = &Qem_SetupPrinterDriver;
    void (*freeSetup)(XQemPrinterSetup*) = &Qem_FreeSetup;
    if (!record) return 0;
    memcpy(update, record->update, sizeof record->update);
    FreeVersionInfo(record);
    FreeVersionInfo(NULL);
    Qem_FreeSetup(NULL);
    return setup != NULL && freeSetup != NULL;
}
