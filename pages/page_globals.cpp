// The pages' process-wide pointers.
#include "pages/page_globals.h"

CPanelItem* ItemPanel = nullptr;
CPanelPerson* PersonPanel = nullptr;
CPanelMedia* ActiveMediaEditor = nullptr;
