#include "High.hpp"
  #  include "low/Missing.hpp"
