// The process-wide window pointers and window state.
#include "ui/globals.h"

#include "ui/button.h"
#include "ui/picture_zoom.h"

#include <wx/bitmap.h>

std::atomic<CFrameMain*> MainFrame{nullptr};
CPanelItem* ItemPanel = nullptr;
CPanelPerson* PersonPanel = nullptr;
CPanelItemFilteredSearch* ItemFilteredSearchPanel = nullptr;
CPanelItemStringSearch* ItemStringSearchPanel = nullptr;
CPanelPersonFilteredSearch* PersonFilteredSearchPanel = nullptr;
CPanelPersonStringSearch* PersonStringSearchPanel = nullptr;
CContextMenu* ContextMenu = nullptr;
CPictureZoom* PictureZoom = nullptr;
CPictureZoom* PictureZoomSecond = nullptr;
CGrid* CurrentList = nullptr;
bool PageCoveredBySearch = false;
CPanelMedia* ActiveMediaEditor = nullptr;
CInput* ActiveSearchInput = nullptr;
CInputPopdown* ActiveSearchPopdown = nullptr;
CNbResults* ActiveResultSentence = nullptr;
int CurrentScrollRequest = -1;
int PagePictureWidth = 0;
int PagePictureHeight = 0;
wxBitmap PanelBitmap;
wxBitmap SearchPanelBitmap;

void EndActiveComboEdit()
{
    if (TheButtonLinks.m_EndComboEdit)
        TheButtonLinks.m_EndComboEdit();
}

void HidePictureZoom()
{
    if (PictureZoom)
        PictureZoom->HideNow();
}
