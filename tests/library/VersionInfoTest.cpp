/*
 * Loads the built shared library at run time, calls its exported function twice and checks the
 * bytes of the records that come back. The first record is taken apart into strings and tested for
 * form, since the time and date change with the build. The second must be a separate block holding
 * the same values, and both are freed by the caller before the library is closed.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>

namespace {

// What a loader sees: the plain symbol in the built shared library and the
// 51-byte record it hands out.
TEST(GetVersionInfo, ExportedRecordHasTheDocumentedLayout) {
    void* lib = dlopen(KESTREL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Fn = void* (*)();
    auto fn = reinterpret_cast<Fn>(dlsym(lib, "GetVersionInfo"));
    ASSERT_NE(fn, nullptr) << dlerror();

    auto* a = static_cast<const char*>(fn());
    auto* b = static_cast<const char*>(fn());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);  // a new record per call

    auto field = [](const char* p, std::size_t size) {
        std::size_t n = strnlen(p, size);
        EXPECT_LT(n, size) << "field not terminated";
        return std::string(p, n);
    };
    auto digits = [](const std::string& s) {
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    // The fields lie at bytes 0-19, 20-39, 40-44 and 46-50, with a single unterminated letter at
    // 45, which makes 51 bytes.
    const std::string time = field(a, 20), date = field(a + 20, 20), update = field(a + 40, 5),
                      build = field(a + 46, 5);
    ASSERT_EQ(time.size(), 8u);
    EXPECT_TRUE(digits(time.substr(0, 2)) && time[2] == ':' && digits(time.substr(3, 2)) && time[5] == ':' &&
                digits(time.substr(6, 2)))
        << time;
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    ASSERT_EQ(date.size(), 11u) << date;
    // A month starts at a multiple of 3: "Feb" is found at 3, while "anF" at 1 fails. An unknown
    // name gives npos, which is itself divisible by 3, so the next check is needed to catch it.
    EXPECT_EQ(months.find(date.substr(0, 3)) % 3, 0u) << date;
    EXPECT_NE(months.find(date.substr(0, 3)), std::string::npos) << date;
    EXPECT_TRUE(date[3] == ' ' && digits(date.substr(4, 2)) && date[6] == ' ' && digits(date.substr(7, 4))) << date;
    EXPECT_EQ(update, "569");  // the number that ends the resource set's name
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(a[45]))) << a[45];
    EXPECT_EQ(build.size(), 4u);
    EXPECT_TRUE(digits(build)) << build;

    EXPECT_EQ(field(b, 20), time);
    EXPECT_EQ(field(b + 20, 20), date);
    EXPECT_EQ(b[45], a[45]);
    EXPECT_EQ(field(b + 46, 5), build);

    ::operator delete(const_cast<char*>(a));
    ::operator delete(const_cast<char*>(b));
    dlclose(lib);
}

}  // namespace
