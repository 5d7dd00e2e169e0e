// The program's entry: prepares the process environment, then runs the
// toolkit's entry point with the one CApp.
#include "shell/app.h"
#include "platform/toolkit_environment.h"

#include <wx/init.h>

#include <malloc.h>

wxIMPLEMENT_APP_NO_MAIN(CApp);

int main(int argc, char** argv)
{
    // Two memory arenas rather than one for every thread that ever
    // allocated: each worker's arena kept its own free memory resident (a
    // megabyte at start), while the workers rarely allocate at once.
    mallopt(M_ARENA_MAX, 2);
    // What the toolkit reads as it starts (CApp::OnInit takes it back).
    SetToolkitStartVariables();
    return wxEntry(argc, argv);
}
