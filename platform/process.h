// Starting programs from an argument vector, never through a shell, and
// looking programs up on PATH.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// The full path of a program: a name holding "/" is taken as it is (when it
// is an executable file); any other name is looked up in the folders of the
// PATH text given (by default the process's own PATH). Empty when not found.
wxString FindProgram(const wxString& name, const wxString& searchPath = wxString());

// Starts the program argv[0] with the other elements as arguments and does
// not wait for it. The program runs detached from this process (no zombie is
// left behind, whatever becomes of it). False when argv is empty, the program
// is not found or it could not be executed.
bool StartDetachedProcess(const wxArrayString& argv);

// Runs the program and waits at most timeoutMs for it to end, collecting its
// standard output (decoded as UTF-8) in output; its input is empty and its
// error output is discarded. A program still running at the timeout is
// killed. Returns its exit code, or -1 when it could not run or was killed.
int RunProcessForOutput(const wxArrayString& argv, wxString& output, int timeoutMs = 5000);
