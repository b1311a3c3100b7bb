#pragma once

// The about dialog, shown modally.
void ShowAbout();
