// The small picture goes through the same path as a paint's: an image
// surface painted onto a surface of the display server (here one made like
// the window's own, and thrown away).
#include "ui/display_warm_up.h"

#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace {

// A blank picture of w x h sent to a surface of the display server made
// like `target`, and thrown away with it.
bool SendPicture(cairo_surface_t* target, int w, int h)
{
    cairo_surface_t* server = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, w, h);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* sender = cairo_create(server);
    cairo_set_source_surface(sender, picture, 0, 0);
    cairo_paint(sender);
    cairo_destroy(sender);
    cairo_surface_destroy(picture);
    const bool sent = cairo_surface_status(server) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(server);
    return sent;
}

} // namespace

bool WarmUpPictureUploads(wxWindow* window, const wxSize& size)
{
    if (!window || !window->IsShownOnScreen() || size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return false;
    wxClientDC client(window);
    wxGraphicsContext* gc = client.GetGraphicsContext();
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!cr)
        return false;
    cairo_surface_t* target = cairo_get_target(cr);
    // An image target (no display server) has nothing to set up.
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    // The display server makes room for a picture of the window's size,
    // filled there; cairo sets its copying up with a small picture, whose
    // memory it keeps.
    cairo_surface_t* server =
        cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, size.GetWidth(), size.GetHeight());
    cairo_t* filler = cairo_create(server);
    cairo_set_source_rgb(filler, 1, 1, 1);
    cairo_paint(filler);
    cairo_destroy(filler);
    const bool sent = cairo_surface_status(server) == CAIRO_STATUS_SUCCESS && SendPicture(server, 64, 64);
    cairo_surface_destroy(server);
    return sent;
}
