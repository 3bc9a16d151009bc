#include "core/FormulaDecoder.h"
