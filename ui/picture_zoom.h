// CPictureZoom, the hover-zoom pop-up of pictures. Until the zoom is built it
// is a hidden pop-up window.
#pragma once

#include <wx/popupwin.h>

class CPictureZoom : public wxPopupWindow {
public:
    explicit CPictureZoom(wxWindow* owner) : wxPopupWindow(owner) {}
};
