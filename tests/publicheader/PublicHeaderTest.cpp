// The public C headers against the library's own definitions: every field
// of the setup record and of the version record at the same offset with the
// same size, the constants equal, compiled as C and as C++; and C code
// linked against the shared library reaching its plain entry points.
#include "common/Version.hpp"
#include "platform/printer/XQemPrinterSetup.hpp"

#include "publicheader/LayoutRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const LayoutRow libraryRows[] = {KESTREL_LAYOUT_ROWS};

void expectSameLayout(const char* language, size_t (*table)(const LayoutRow**)) {
    const LayoutRow* rows = nullptr;
    const size_t count = table(&rows);
    ASSERT_EQ(count, std::size(libraryRows)) << language;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(rows[i].name), libraryRows[i].name) << language;
        EXPECT_EQ(rows[i].offset, libraryRows[i].offset) << language << ": " << rows[i].name;
        EXPECT_EQ(rows[i].size, libraryRows[i].size) << language << ": " << rows[i].name;
    }
}

TEST(PublicHeaders, LayoutAndConstantsEqualTheLibrarysAsCAndAsCxx) {
    expectSameLayout("C", &PublicLayoutC);
    expectSameLayout("C++", &PublicLayoutCxx);
}

TEST(PublicHeaders, CCodeCallsThePlainEntryPoints) {
    char update[5] = {};
    ASSERT_EQ(CallLibraryFromC(update), 1);
    VersionRecord* record = GetVersionInfo();
    EXPECT_STREQ(update, record->update);
    FreeVersionInfo(record);
}

}  // namespace
