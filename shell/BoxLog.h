#pragma once

class TApplication;

// When the environment variable LANYE_BOX_LOG names a file, every message and error box
// is also appended to it as one line "caption<TAB>text", so that a test driving the real
// program from outside can read what the boxes said.
void LogBoxesWhenAsked(TApplication& application);
