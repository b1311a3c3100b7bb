#pragma once

// Tells assistive technology what the program's own controls are: forms as windows or,
// while shown modally, dialogs; images and the cut frame as graphics. The toolkit knows
// them only as plain widgets. Installed once, by the first form.
void InstallAccessibility();
