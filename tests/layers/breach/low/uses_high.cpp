// Reaches up into the folder above it.
#include "high/high.h"
#include "low/low.h"
