#pragma once

// The number of processors this process may run on (its CPU affinity, as
// taskset or a container sets it), at least 1: how many threads can work
// at once. std::thread::hardware_concurrency counts the machine's
// processors even when the process may use only some of them.
unsigned UsableCores();
