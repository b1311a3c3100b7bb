#pragma once

// The settings dialog, shown modally.
void ShowConfig();
