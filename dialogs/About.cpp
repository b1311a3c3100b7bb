#include "dialogs/About.h"

void ShowAbout() {}
