/* The fields and constants of the public headers whose layout and values
 * must equal the library's own definitions. Each translation unit that
 * includes this file fills a table of LayoutRow from the definitions it
 * sees: the public headers compiled as C, the same compiled as C++, and the
 * library's internal headers. Plain C, for all three. */
#ifndef KESTREL_TEST_LAYOUT_ROWS_H
#define KESTREL_TEST_LAYOUT_ROWS_H

#include <stddef.h>

#define KESTREL_SETUP_FIELDS(X)                                                                    \
    X(nLanguageLevel) X(nLowestLevel) X(nHighestLevel) X(nDepth) X(nColorSpace) X(nBmpCompression) \
    X(nReserved1) X(nInputSlot) X(nPaper) X(nPaperWidth) X(nPaperHeight) X(nOrientation)          \
    X(nReserved2) X(nScale) X(aReserved) X(aPortName) X(aPPDName) X(nDataLength)

#define KESTREL_VERSION_FIELDS(X) X(time) X(date) X(update) X(minor) X(build)

/* name: "Type.field" (offset and size) or a constant's name (value, size 0). */
struct LayoutRow {
    const char* name;
    size_t offset;
    size_t size;
};

#define KESTREL_SETUP_ROW(field) \
    {"XQemPrinterSetup." #field, offsetof(XQemPrinterSetup, field), sizeof(((XQemPrinterSetup*)0)->field)},
#define KESTREL_VERSION_ROW(field) \
    {"VersionRecord." #field, offsetof(VersionRecord, field), sizeof(((VersionRecord*)0)->field)},

/* The whole table, from the definitions in scope where it is expanded. */
#define KESTREL_LAYOUT_ROWS                                              \
    KESTREL_SETUP_FIELDS(KESTREL_SETUP_ROW)                              \
    KESTREL_VERSION_FIELDS(KESTREL_VERSION_ROW)                          \
    {"sizeof XQemPrinterSetup", sizeof(XQemPrinterSetup), 0},            \
    {"XQEM_SETUP_FIXED_SIZE", XQEM_SETUP_FIXED_SIZE, 0},                 \
    {"XQEM_PAPER_USER", XQEM_PAPER_USER, 0},                             \
    {"XQEM_ORIENTATION_PORTRAIT", XQEM_ORIENTATION_PORTRAIT, 0},         \
    {"XQEM_ORIENTATION_LANDSCAPE", XQEM_ORIENTATION_LANDSCAPE, 0},       \
    {"sizeof VersionRecord", sizeof(VersionRecord), 0},

#ifdef __cplusplus
extern "C" {
#endif
/* The table as the public headers compiled as C and as C++ define it. */
size_t PublicLayoutC(const struct LayoutRow** rows);
size_t PublicLayoutCxx(const struct LayoutRow** rows);
/* C code calling the library through the public headers: copies the update
 * field of a version record into update and answers 1 when every entry
 * point the headers declare is there. */
int CallLibraryFromC(char update[5]);
#ifdef __cplusplus
}
#endif

#endif
