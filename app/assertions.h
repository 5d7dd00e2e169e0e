// The program's handler of the toolkit's assertions. The toolkit's own shows
// a dialog (and "Stop" ends the process with SIGTRAP, skipping the exit save);
// the program's writes the assertion to stderr and goes on, so that no user
// ever meets one. The fuzzers set it to abort instead, so that an assertion
// reached from their input counts as a crash.
#pragma once

#include <wx/string.h>

#include <string>

enum class AssertionMode { Report, Abort };

// Replaces the toolkit's assertion handler; may be called again to change
// the mode.
void InstallAssertionHandler(AssertionMode mode);

// The line written for an assertion: "reelkeeper: assertion failed in
// <function> (<file>:<line>): <condition>: <message>", in UTF-8; a character
// UTF-8 cannot hold is written as "?".
std::string AssertionLine(const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message);
