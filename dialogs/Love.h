#pragma once

// The donation dialog, shown modally.
void ShowLove();
