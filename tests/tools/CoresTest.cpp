// How many threads can work at once: the processors the process may run
// on, not the machine's.

#include "platform/tools/Cores.hpp"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

TEST(UsableCores, CountsTheProcessorsTheProcessMayRunOn) {
    cpu_set_t old;
    CPU_ZERO(&old);
    ASSERT_EQ(sched_getaffinity(0, sizeof old, &old), 0);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&old)));

    // Bound to the first processor it may use, as under taskset -c N.
    int first = 0;
    while (!CPU_ISSET(first, &old)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned bound = UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof old, &old), 0);
    EXPECT_EQ(bound, 1u);
}

}  // namespace
