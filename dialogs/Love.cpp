#include "dialogs/Love.h"

void ShowLove() {}
