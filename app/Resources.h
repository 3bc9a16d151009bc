#pragma once
// The pictures of the program (background, emblem, icon) live in the resources of the
// static app library, which must be registered before the first use.

#include <QtGlobal>

// Outside any namespace, as the resource registration requires.
inline void initAppResources() { Q_INIT_RESOURCE(resources); }
