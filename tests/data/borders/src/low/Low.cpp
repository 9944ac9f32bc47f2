#include "low/Low.hpp"
// A lower module reaching up.
#include "high/High.hpp"
#include <QWidget>
#include <vector>
#include <zlib.h>
