#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Show commands of the shell call.
inline constexpr int SW_SHOW = 5;

// Results of the shell call: a value above 32 (here SE_OPENED) means the target was
// handed on; SE_ERR_NOASSOC that nothing opens it.
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr int SE_OPENED = 42;

// The shell call that opens a document. Only the verb "open" on an http or https
// address does anything: it hands the address to the user's default web browser and
// does not wait for the page. Any other verb or kind of target is refused, so text
// that only looks like a link never starts a program or opens a local file.
int ShellExecuteA(QWidget* owner, const char* operation, const QString& file,
                  const char* parameters, const char* directory, int showCommand);

// When set, receives the addresses the shell call would open, instead of a browser.
extern std::function<void(const QUrl& address)> ShellOpenUrlSeam;
