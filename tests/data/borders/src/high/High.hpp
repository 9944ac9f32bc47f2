#pragma once

#include "low/Low.hpp"
#include <X11/Xlib.h>
