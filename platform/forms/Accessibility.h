#pragma once

#include <QString>
#include <functional>

class QWidget;

// Tells assistive technology what the program's own controls are: forms as windows or,
// while shown modally, dialogs; images and the cut frame as graphics. The toolkit knows
// them only as plain widgets. Installed once, by the first form.
void InstallAccessibility();

// Sets the widget's accessible description and tells assistive technology that it changed,
// which Qt's own setter leaves untold: a screen reader then reads out a changing text, such
// as a hint over the live picture.
void SetAccessibleDescription(QWidget* widget, const QString& description);

// Test seam: when set, hears each change SetAccessibleDescription tells of (with no assistive
// technology running, the toolkit drops the news).
extern std::function<void(QWidget* widget)> DescriptionChangeHeard;
