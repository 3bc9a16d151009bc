#include "core/buildquote.h"
