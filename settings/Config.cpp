#include "settings/Config.h"

void ShowConfig() {}
