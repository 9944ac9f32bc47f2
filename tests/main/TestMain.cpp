// The main function of every test program: it gives the process the
// environment the tests rely on (unless the caller already set it), then
// runs GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("KESTREL_RESOURCE_DIR", KESTREL_TEST_SOURCE_DIR "/resources", 0);
    ::setenv("KESTREL_TEST_DATA", KESTREL_TEST_SOURCE_DIR "/tests/data", 0);
    ::setenv("KESTREL_SOURCE_DIR", KESTREL_TEST_SOURCE_DIR, 0);
    ::setenv("KESTREL_BUILD_DIR", KESTREL_TEST_BUILD_DIR, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
