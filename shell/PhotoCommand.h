#pragma once

#include "CommandLine.h"

// Makes the ID photos that --photo asks for from picture files, one a picture on every core,
// with the same steps as the cut dialog (PhotoFromPicture.h), and prints a line of checks for
// each (CommandLine.cpp's help says how). Reads the settings without ever writing them. Needs
// the toolkit's application, on any platform. Returns the exit code: 0 every photo made and
// every check passed, 3 every photo made but some check failed, 1 some picture could not be
// made, 2 a usage error.
int RunPhotoCommand(const TPhotoArguments& arguments);
