// The program's built-in pictures: the two background tiles, the no-picture
// images, the fifteen icon pairs with their darkened and faint forms, and the
// five media badges. Everything is embedded in the executable; nothing is read
// from disk.
//
// LoadBuiltinBitmaps() must be called once on the GUI thread after the toolkit
// is initialised (wxApp exists, the display is open) and before any window is
// created; it registers the JPEG and PNG handlers itself when start-up has
// not done so.
// Until then every bitmap here is invalid (IsOk() false). The sets are only
// read afterwards.
#pragma once

#include "app/skin.h"

#include <wx/bitmap.h>
#include <wx/image.h>

constexpr int IconCount = 15;       // IconBitmaps, DarkIconBitmaps, DarkSmallIconBitmaps
constexpr int MarkCount = 11;       // MarkBitmaps: the first eleven small icons
constexpr int FaintIconCount = 14;  // FaintSmallIconBitmaps: no faint form of icon 14

// Icon indices (the same for every set).
enum IconIndex {
    IconRatingExcellent = 0,  // 0 to 6: the rating marks, best to worst
    IconRatingAwful = 6,
    IconWished = 7,
    IconOrdered = 8,
    IconLoaned = 9,
    IconVideoFile = 10,
    IconEpisodeGuide = 11,
    IconTrailers = 12,
    IconImdb = 13,
    IconPictureWall = 14,
};

// Background tiles, 99 x 98 at 8 bits per pixel. "BGD" backs the pages and
// the dialog panels, "BGD2" the search panels. Every tiling of either steps by
// BackgroundTileWidth x BackgroundTileHeight from the area's top-left corner.
extern wxBitmap BackgroundTile;
extern wxBitmap SearchBackgroundTile;
extern int BackgroundTileWidth;
extern int BackgroundTileHeight;

// 149 x 200 placeholders for a missing or not yet loaded picture.
extern wxBitmap NoMoviePictureBitmap;
extern wxBitmap NoPersonPictureBitmap;
extern wxBitmap NoPictureBitmap;  // a video or a pack

// Icons by IconIndex. Large: 24 x 24 for 0 to 10, then 51 x 22, 50 x 24,
// 46 x 22, 22 x 24. Small: 16 x 16 for 0 to 10, then 40 x 17, 39 x 19,
// 39 x 19, 18 x 19. All carry an alpha channel and are drawn without mask.
extern wxBitmap IconBitmaps[IconCount];                 // large
extern wxBitmap MarkBitmaps[MarkCount];                 // small 0 to 10 (grid marks)
extern wxBitmap DarkIconBitmaps[IconCount];             // large, darkened (pressed)
extern wxBitmap DarkSmallIconBitmaps[IconCount];        // small, darkened
extern wxBitmap FaintSmallIconBitmaps[FaintIconCount];  // small, faint (dimmed)

// Media badges, drawn with their masks beside the media text of a video.
extern wxBitmap DvdBadgeBitmap;     // 36 x 17, media text beginning with "DVD "
extern wxBitmap VhsBadgeBitmap;     // 35 x 17, beginning with "VHS "
extern wxBitmap HdDvdBadgeBitmap;   // 63 x 18, "HD-DVD"
extern wxBitmap BluRayBadgeBitmap;  // 47 x 22, "BLU-RAY"
extern wxBitmap UmdBadgeBitmap;     // 42 x 14, "UMD"

// The program's icon at 16, 32 and 48 pixels, for every frame (valid once
// the PNG handler is registered).
class wxIconBundle;
wxIconBundle ProgramIcons();

// Loads every bitmap above (a picture that does not decode stays invalid,
// silently). See the top of this file for when to call it.
void LoadBuiltinBitmaps();

// The same in two halves, so that start-up decodes the pictures on a thread
// of its own while it opens the files: BeginBuiltinBitmaps starts the
// decoding (the toolkit initialised); FinishBuiltinBitmaps, on the GUI
// thread, waits for it and makes the bitmaps, and returns false (doing
// nothing) when no decoding was begun. LoadBuiltinBitmaps finishes a begun
// decoding or does the whole at once.
void BeginBuiltinBitmaps();
bool FinishBuiltinBitmaps();

// The derived forms, exposed for the tests and for any later skin.
// Darkening lowers every pixel's HSV value by 0.2 (to 0 at or below 0.2),
// alpha untouched. Making faint maps alpha a to 0 when a <= 200, else a - 200,
// colours untouched; an image without alpha gets an opaque alpha first.
void DarkenImage(wxImage& image);
void MakeImageFaint(wxImage& image);
inline unsigned char FaintAlpha(unsigned char alpha)
{
    return alpha <= 200 ? 0 : static_cast<unsigned char>(alpha - 200);
}

// The embedded PNG bytes of each picture, for the loader and the tests.
struct EmbeddedPicture {
    const unsigned char* m_Data;
    unsigned int m_Size;
};
EmbeddedPicture LargeIconPng(int index);
EmbeddedPicture SmallIconPng(int index);
enum class BuiltinPicture { BackgroundTile, SearchBackgroundTile, NoMoviePicture, NoPersonPicture, NoPicture };
EmbeddedPicture BuiltinPicturePng(BuiltinPicture which);

// Decodes embedded PNG bytes with the toolkit's logging off. Icons always
// come back with an alpha channel (a transparency mask is turned into one);
// undecodable bytes give an invalid image, silently.
wxImage DecodePng(const EmbeddedPicture& picture);
