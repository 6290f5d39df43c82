#include "model/Rounding.h"
