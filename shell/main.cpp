// The program's entry: prepares the process environment, then runs the
// toolkit's entry point with the one CApp.
#include "shell/app.h"
#include "platform/toolkit_environment.h"

#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(CApp);

int main(int argc, char** argv)
{
    // What the toolkit reads as it starts (CApp::OnInit takes it back).
    SetToolkitStartVariables();
    return wxEntry(argc, argv);
}
