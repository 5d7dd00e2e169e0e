// Loading of the built-in pictures and the making of their darkened and
// faint forms.
#include "ui/bitmaps.h"

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
#include "art/generated/app_icon.inc"
#include "art/generated/pictures.inc"

// The size comes from sizeof, so the argument must be the embedded array itself; a pointer would
// yield the size of the pointer instead of the length of the data.
#define RK_PICTURE(name) EmbeddedPicture{name, static_cast<unsigned int>(sizeof(name))}

// The position in the table is the icon's IconIndex, so the order must follow that enumeration. A
// table with too few entries would still compile: the rest become null pictures, which DecodePng
// turns into invalid images.
const EmbeddedPicture LargeIcons[IconCount] = {
    RK_PICTURE(icon0_large_png),  RK_PICTURE(icon1_large_png),  RK_PICTURE(icon2_large_png),
    RK_PICTURE(icon3_large_png),  RK_PICTURE(icon4_large_png),  RK_PICTURE(icon5_large_png),
    RK_PICTURE(icon6_large_png),  RK_PICTURE(icon7_large_png),  RK_PICTURE(icon8_large_png),
    RK_PICTURE(icon9_large_png),  RK_PICTURE(icon10_large_png), RK_PICTURE(icon11_large_png),
    RK_PICTURE(icon12_large_png), RK_PICTURE(icon13_large_png), RK_PICTURE(icon14_large_png),
};
// Same order as LargeIcons. The order also decides the smaller sets: entries 0 to 10 become the
// marks, and entries 0 to 13 get a faint form.
const EmbeddedPicture SmallIcons[IconCount] = {
    RK_PICTURE(icon0_small_png),  RK_PICTURE(icon1_small_png),  RK_PICTURE(icon2_small_png),
    RK_PICTURE(icon3_small_png),  RK_PICTURE(icon4_small_png),  RK_PICTURE(icon5_small_png),
    RK_PICTURE(icon6_small_png),  RK_PICTURE(icon7_small_png),  RK_PICTURE(icon8_small_png),
    RK_PICTURE(icon9_small_png),  RK_PICTURE(icon10_small_png), RK_PICTURE(icon11_small_png),
    RK_PICTURE(icon12_small_png), RK_PICTURE(icon13_small_png), RK_PICTURE(icon14_small_png),
};

// Passes an undecoded picture on as an invalid bitmap, so MakeBuiltinBitmaps need not test each
// image.
wxBitmap ToBitmap(const wxImage& image)
{
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// Looks before adding, so repeated calls leave one handler of each type in the toolkit's
// process-wide list. The toolkit owns the added handlers and deletes them.
void EnsureImageHandlers()
{
    // Start-up registers both (JPEG first); a caller that did not, such as a
    // test, still gets working pictures.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}
} // namespace

wxBitmap BackgroundTile;
wxBitmap SearchBackgroundTile;
// Both sizes are also 0 after loading if the tile did not decode, so a loop that steps by them
// must rule out 0 first or it would never advance.
int BackgroundTileWidth = 0;
int BackgroundTileHeight = 0;
wxBitmap NoMoviePictureBitmap;
wxBitmap NoPersonPictureBitmap;
wxBitmap NoPictureBitmap;
wxBitmap IconBitmaps[IconCount];
wxBitmap MarkBitmaps[MarkCount];
wxBitmap DarkIconBitmaps[IconCount];
wxBitmap DarkSmallIconBitmaps[IconCount];
wxBitmap FaintSmallIconBitmaps[FaintIconCount];
wxBitmap DvdBadgeBitmap;
wxBitmap VhsBadgeBitmap;
wxBitmap HdDvdBadgeBitmap;
wxBitmap BluRayBadgeBitmap;
wxBitmap UmdBadgeBitmap;

// Valid indices are 0 to 14; -1 or 15, for example, gives a null picture of size 0, which
// DecodePng accepts and answers with an invalid image.
EmbeddedPicture LargeIconPng(int index)
{
    return index >= 0 && index < IconCount ? LargeIcons[index] : EmbeddedPicture{nullptr, 0};
}

EmbeddedPicture SmallIconPng(int index)
{
    return index >= 0 && index < IconCount ? SmallIcons[index] : EmbeddedPicture{nullptr, 0};
}

EmbeddedPicture BuiltinPicturePng(BuiltinPicture which)
{
    switch (which) {
    case BuiltinPicture::BackgroundTile: return RK_PICTURE(bgd_png);
    case BuiltinPicture::SearchBackgroundTile: return RK_PICTURE(bgd2_png);
    case BuiltinPicture::NoMoviePicture: return RK_PICTURE(nomovie_png);
    case BuiltinPicture::NoPersonPicture: return RK_PICTURE(noperson_png);
    case BuiltinPicture::NoPicture: return RK_PICTURE(novideo_png);
    }
    // Reached only by a value that is none of the enumerators.
    return EmbeddedPicture{nullptr, 0};
}

wxImage DecodePng(const EmbeddedPicture& picture)
{
    if (!picture.m_Data || picture.m_Size == 0)
        return wxImage();
    EnsureImageHandlers();
    // Stays in force until the function returns, so it covers the mask conversion as well as the
    // loading.
    wxLogNull quiet;
    wxMemoryInputStream stream(picture.m_Data, picture.m_Size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG))
        return wxImage();
    // The toolkit turns an indexed image whose transparency is all-or-nothing
    // into a mask; the icons are drawn by their alpha, so give them one.
    if (image.HasMask() && !image.HasAlpha())
        image.InitAlpha();
    return image;
}

// Works in place on the packed RGB bytes, three to a pixel; alpha lies in a separate array and is
// not touched. Hue and saturation stay, so the channels shrink in proportion: (200, 100, 50) has
// value 0.784, drops to 0.584 and ends near (149, 75, 37). GetData does not unshare the pixels, so
// any other wxImage sharing them would darken too; pass a Copy().
void DarkenImage(wxImage& image)
{
    if (!image.IsOk())
        return;
    unsigned char* p = image.GetData();
    const long count = static_cast<long>(image.GetWidth()) * image.GetHeight();
    for (long i = 0; i < count; ++i, p += 3) {
        wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(p[0], p[1], p[2]));
        // Stops at 0, as a value of 0.15 would otherwise become negative.
        hsv.value = hsv.value > 0.2 ? hsv.value - 0.2 : 0.0;
        const wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
        p[0] = rgb.red;
        p[1] = rgb.green;
        p[2] = rgb.blue;
    }
}

// Writes one alpha byte per pixel through FaintAlpha: 255 becomes 55, 230 becomes 30, and 200 or
// less becomes 0. As with DarkenImage, the image should not share its data with one that must stay
// as it is.
void MakeImageFaint(wxImage& image)
{
    if (!image.IsOk())
        return;
    if (!image.HasAlpha())
        image.InitAlpha();
    unsigned char* a = image.GetAlpha();
    const long count = static_cast<long>(image.GetWidth()) * image.GetHeight();
    for (long i = 0; i < count; ++i)
        a[i] = FaintAlpha(a[i]);
}

namespace {

// Every built-in picture as an image: plain pixel work, which needs no
// toolkit and may run on any thread.
struct BuiltinImages {
    wxImage background, searchBackground, noPerson, noMovie, noPicture;
    wxImage icons[IconCount], marks[MarkCount];
    wxImage darkIcons[IconCount], darkSmallIcons[IconCount], faintSmallIcons[FaintIconCount];
    wxImage dvd, vhs, hdDvd, bluRay, umd;
};

std::unique_ptr<BuiltinImages> DecodeBuiltinImages()
{
    auto images = std::make_unique<BuiltinImages>();
    BuiltinImages& b = *images;
    b.background = DecodePng(BuiltinPicturePng(BuiltinPicture::BackgroundTile));
    b.searchBackground = DecodePng(BuiltinPicturePng(BuiltinPicture::SearchBackgroundTile));
    b.noPerson = DecodePng(BuiltinPicturePng(BuiltinPicture::NoPersonPicture));
    b.noMovie = DecodePng(BuiltinPicturePng(BuiltinPicture::NoMoviePicture));
    b.noPicture = DecodePng(BuiltinPicturePng(BuiltinPicture::NoPicture));
    for (int i = 0; i < IconCount; ++i) {
        // Each picture is decoded once; the other forms are copies of it.
        const wxImage large = DecodePng(LargeIcons[i]);
        const wxImage small = DecodePng(SmallIcons[i]);
        // Assigning a wxImage shares its pixels, which suits the unchanged forms; the darkened and
        // faint ones need the deep Copy() below, or their changes would show in these as well.
        b.icons[i] = large;
        if (i < MarkCount)
            b.marks[i] = small;
        b.darkIcons[i] = large.IsOk() ? large.Copy() : wxImage();
        DarkenImage(b.darkIcons[i]);
        if (i < FaintIconCount) {
            b.faintSmallIcons[i] = small.IsOk() ? small.Copy() : wxImage();
            MakeImageFaint(b.faintSmallIcons[i]);
        }
        b.darkSmallIcons[i] = small.IsOk() ? small.Copy() : wxImage();
        DarkenImage(b.darkSmallIcons[i]);
    }
    // The badges are pixel tables with a transparent colour, which becomes
    // the bitmaps' masks.
    b.dvd = wxImage(badge_dvd_xpm);
    b.vhs = wxImage(badge_vhs_xpm);
    b.hdDvd = wxImage(badge_hddvd_xpm);
    b.bluRay = wxImage(badge_bluray_xpm);
    b.umd = wxImage(badge_umd_xpm);
    return images;
}

// The decoding begun by BeginBuiltinBitmaps, until FinishBuiltinBitmaps
// takes its images.
std::mutex DecodingLock;
// Joinable from a successful start until FinishBuiltinBitmaps joins it. It must be joined before
// it is destroyed at exit, since destroying a joinable std::thread terminates the process.
std::thread Decoding;
std::unique_ptr<BuiltinImages> Decoded;

// Creates toolkit bitmaps, so it belongs on the GUI thread, unlike the decoding.
void MakeBuiltinBitmaps(const BuiltinImages& b)
{
    BackgroundTile = ToBitmap(b.background);
    SearchBackgroundTile = ToBitmap(b.searchBackground);
    BackgroundTileWidth = BackgroundTile.IsOk() ? BackgroundTile.GetWidth() : 0;
    BackgroundTileHeight = BackgroundTile.IsOk() ? BackgroundTile.GetHeight() : 0;
    NoPersonPictureBitmap = ToBitmap(b.noPerson);
    NoMoviePictureBitmap = ToBitmap(b.noMovie);
    NoPictureBitmap = ToBitmap(b.noPicture);
    for (int i = 0; i < IconCount; ++i) {
        IconBitmaps[i] = ToBitmap(b.icons[i]);
        DarkIconBitmaps[i] = ToBitmap(b.darkIcons[i]);
        DarkSmallIconBitmaps[i] = ToBitmap(b.darkSmallIcons[i]);
    }
    for (int i = 0; i < MarkCount; ++i)
        MarkBitmaps[i] = ToBitmap(b.marks[i]);
    for (int i = 0; i < FaintIconCount; ++i)
        FaintSmallIconBitmaps[i] = ToBitmap(b.faintSmallIcons[i]);
    // No bitmap can be made before the toolkit is initialised, so the badges
    // are made here rather than with the process-wide objects.
    DvdBadgeBitmap = ToBitmap(b.dvd);
    VhsBadgeBitmap = ToBitmap(b.vhs);
    HdDvdBadgeBitmap = ToBitmap(b.hdDvd);
    BluRayBadgeBitmap = ToBitmap(b.bluRay);
    UmdBadgeBitmap = ToBitmap(b.umd);
}

} // namespace

void BeginBuiltinBitmaps()
{
    EnsureImageHandlers(); // before the thread reads the handler list
    std::lock_guard<std::mutex> guard(DecodingLock);
    // Does nothing while a decoding is running or its images still wait to be collected. Once they
    // are collected, another call would decode everything again.
    if (Decoding.joinable() || Decoded)
        return;
    // If no thread can be started, Decoding stays unjoinable, FinishBuiltinBitmaps returns false
    // and LoadBuiltinBitmaps then decodes on its own thread.
    try {
        Decoding = std::thread([] {
            std::unique_ptr<BuiltinImages> images = DecodeBuiltinImages();
            // Taken only for the hand-over, so the long decoding never holds up a caller that
            // needs the lock.
            std::lock_guard<std::mutex> done(DecodingLock);
            Decoded = std::move(images);
        });
    } catch (const std::system_error&) {
        // FinishBuiltinBitmaps decodes on the spot.
    }
}

bool FinishBuiltinBitmaps()
{
    std::unique_lock<std::mutex> guard(DecodingLock);
    if (!Decoding.joinable() && !Decoded)
        return false;
    if (Decoding.joinable()) {
        // The thread needs this lock to store its images; joining while holding it would deadlock.
        guard.unlock();
        Decoding.join();
        guard.lock();
    }
    // Leaves Decoded null, so a second call finds nothing begun and returns false.
    std::unique_ptr<BuiltinImages> images = std::move(Decoded);
    guard.unlock();
    if (images)
        MakeBuiltinBitmaps(*images);
    return true;
}

void LoadBuiltinBitmaps()
{
    if (FinishBuiltinBitmaps())
        return;
    EnsureImageHandlers();
    // The temporary holding the images lives until the end of this statement, so the reference
    // stays valid throughout the call and the images are freed right after it.
    MakeBuiltinBitmaps(*DecodeBuiltinImages());
}

wxIconBundle ProgramIcons()
{
    wxIconBundle icons;
    for (const EmbeddedPicture& png : {RK_PICTURE(app_icon_16_png), RK_PICTURE(app_icon_32_png),
                                       RK_PICTURE(app_icon_48_png)}) {
        wxImage image = DecodePng(png);
        // A size that does not decode is left out, so the bundle may hold fewer than three icons
        // or none.
        if (image.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(image));
            icons.AddIcon(icon);
        }
    }
    return icons;
}
