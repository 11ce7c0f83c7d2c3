#include "BuildInfo.h"

// The version string baked into the program, shown by --version and the loading panel.
const char* HaybrookVersion() { return HB_VERSION; }
