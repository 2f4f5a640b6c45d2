// Never part of a build that succeeds: a test builds it against the machine layer alone and
// expects the compiler to find no session header, because no layer sees the ones above it.
#include "session/Settings.h"
