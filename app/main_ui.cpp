// The program's entry: prepares the process environment, then runs the
// toolkit's entry point with the one CApp.
#include "app/app.h"

#include <wx/init.h>

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(CApp);

int main(int argc, char** argv)
{
    // Every window is drawn by the program on plain device contexts, so GTK's
    // OpenGL probe at start-up (loading the GL driver, often a software one)
    // buys nothing and costs a large share of the start-up time. A user who
    // sets GDK_GL keeps the choice.
    setenv("GDK_GL", "disable", 0);
    return wxEntry(argc, argv);
}
