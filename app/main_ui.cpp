// The program's entry: the toolkit's entry point making the one CApp.
#include "app/app.h"

wxIMPLEMENT_APP(CApp);
