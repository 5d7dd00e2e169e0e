// The built-in pictures: every set loaded at its size and colour form, the
// darkened and faint forms, the media badges' masks, and silent failure.
#include "ui/bitmaps.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Loads the global bitmaps once for the whole suite, before its first test. The tests of this
// fixture share those globals and just read them; one that changed a bitmap would affect the tests
// after it. The plain TEST cases don't get this load, so they build their own images or call the
// loader themselves.
class BuiltinBitmaps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadBuiltinBitmaps(); }
};

// The PNG header's colour type (6 RGBA, 3 indexed) and whether a
// transparency chunk follows the palette.
struct PngForm {
    // -1 stays when the data is too short to hold a header, and it matches no colour type or depth
    // that the tests expect.
    int colourType = -1;
    int bitDepth = -1;
    bool hasTransparency = false;
};

// Reads the header at fixed offsets, then walks the chunks in search of "tRNS". It checks neither
// the signature nor the checksums, so it suits embedded data that is known to be PNG.
PngForm ReadPngForm(const EmbeddedPicture& p)
{
    PngForm form;
    // 33 bytes are the 8-byte signature plus the whole header chunk: 4 length, 4 type, 13 data, 4
    // checksum. With fewer, the offsets below could lie past the end.
    if (!p.m_Data || p.m_Size < 33)
        return form;
    // The header's data starts at 16 (8 signature, 4 length, 4 type); width and height take 8
    // bytes, so the depth is at 24 and the colour type at 25.
    form.bitDepth = p.m_Data[24];
    form.colourType = p.m_Data[25];
    unsigned pos = 8;
    while (pos + 8 <= p.m_Size) {
        // Chunk lengths are big-endian and count the data alone, without type or checksum.
        const unsigned len = (p.m_Data[pos] << 24) | (p.m_Data[pos + 1] << 16) | (p.m_Data[pos + 2] << 8) | p.m_Data[pos + 3];
        const std::string kind(reinterpret_cast<const char*>(p.m_Data + pos + 4), 4);
        if (kind == "tRNS")
            form.hasTransparency = true;
        // PNG puts the transparency chunk before the first image data, so nothing of interest can
        // follow.
        if (kind == "IDAT")
            break;
        // 12 is the length, type and checksum around the data. The header chunk, with 13 bytes of
        // data, takes the walk from 8 to 33.
        pos += 12 + len;
    }
    return form;
}

TEST_F(BuiltinBitmaps, every_set_has_the_sizes_of_its_table)
{
    struct Case {
        const char* tag;
        const wxBitmap& bitmap;
        int w, h;
    } cases[] = {
        {"BGD", BackgroundTile, 99, 98},
        {"BGD2", SearchBackgroundTile, 99, 98},
        {"no movie picture", NoMoviePictureBitmap, 149, 200},
        {"no person picture", NoPersonPictureBitmap, 149, 200},
        {"no picture", NoPictureBitmap, 149, 200},
        {"DVD badge", DvdBadgeBitmap, 36, 17},
        {"VHS badge", VhsBadgeBitmap, 35, 17},
        {"HD-DVD badge", HdDvdBadgeBitmap, 63, 18},
        {"BLU-RAY badge", BluRayBadgeBitmap, 47, 22},
        {"UMD badge", UmdBadgeBitmap, 42, 14},
    };
    for (const Case& c : cases) {
        // Asserted, not expected, because the size of an invalid bitmap must not be asked for.
        ASSERT_TRUE(c.bitmap.IsOk()) << c.tag;
        EXPECT_EQ(c.bitmap.GetWidth(), c.w) << c.tag;
        EXPECT_EQ(c.bitmap.GetHeight(), c.h) << c.tag;
    }
    // The tile drawing test takes its canvas size and its step from these two values, so they have
    // to agree with the bitmap's real size.
    EXPECT_EQ(BackgroundTileWidth, 99);
    EXPECT_EQ(BackgroundTileHeight, 98);

    // Indexed by icon number. Icons 11 to 14 are not square, and their small forms are not all
    // scaled alike: 11 goes from 51x22 to 40x17. If IconCount grows without a new entry here, the
    // missing size is 0x0 and the comparison fails.
    const wxSize large[IconCount] = {{24, 24}, {24, 24}, {24, 24}, {24, 24}, {24, 24}, {24, 24}, {24, 24}, {24, 24},
                                     {24, 24}, {24, 24}, {24, 24}, {51, 22}, {50, 24}, {46, 22}, {22, 24}};
    const wxSize small[IconCount] = {{16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16},
                                     {16, 16}, {16, 16}, {16, 16}, {40, 17}, {39, 19}, {39, 19}, {18, 19}};
    for (int i = 0; i < IconCount; ++i) {
        SCOPED_TRACE("icon " + std::to_string(i));
        ASSERT_TRUE(IconBitmaps[i].IsOk());
        ASSERT_TRUE(DarkIconBitmaps[i].IsOk());
        ASSERT_TRUE(DarkSmallIconBitmaps[i].IsOk());
        EXPECT_EQ(IconBitmaps[i].GetSize(), large[i]);
        EXPECT_EQ(DarkIconBitmaps[i].GetSize(), large[i]);
        EXPECT_EQ(DarkSmallIconBitmaps[i].GetSize(), small[i]);
        // The marks share the numbering of the first icons and have the size of the small form,
        // not the large one.
        if (i < MarkCount) {
            ASSERT_TRUE(MarkBitmaps[i].IsOk());
            EXPECT_EQ(MarkBitmaps[i].GetSize(), small[i]);
        }
        if (i < FaintIconCount) {
            ASSERT_TRUE(FaintSmallIconBitmaps[i].IsOk());
            EXPECT_EQ(FaintSmallIconBitmaps[i].GetSize(), small[i]);
        }
    }
    // The picture-wall icon has no faint form.
    static_assert(std::size(FaintSmallIconBitmaps) == 14, "no faint entry 14");
    static_assert(std::size(MarkBitmaps) == 11, "eleven marks");
}

TEST_F(BuiltinBitmaps, embedded_pictures_have_the_colour_forms_of_the_table)
{
    // Alpha icons: 0 to 9 and 12; indexed with transparency: 10, 11, 13, 14.
    for (int i = 0; i < IconCount; ++i) {
        const bool indexed = i == 10 || i == 11 || i == 13 || i == 14;
        // Both sizes of an icon must have the same form, so one index decides for the pair.
        for (const EmbeddedPicture& p : {LargeIconPng(i), SmallIconPng(i)}) {
            const PngForm form = ReadPngForm(p);
            EXPECT_EQ(form.bitDepth, 8) << "icon " << i;
            if (indexed) {
                EXPECT_EQ(form.colourType, 3) << "icon " << i;
                EXPECT_TRUE(form.hasTransparency) << "icon " << i;
            } else {
                EXPECT_EQ(form.colourType, 6) << "icon " << i;
            }
        }
    }
    struct Case {
        const char* tag;
        BuiltinPicture which;
    } pictures[] = {
        {"BGD", BuiltinPicture::BackgroundTile},        {"BGD2", BuiltinPicture::SearchBackgroundTile},
        {"no movie", BuiltinPicture::NoMoviePicture},   {"no person", BuiltinPicture::NoPersonPicture},
        {"no picture", BuiltinPicture::NoPicture},
    };
    // Tiles and placeholders: 8 bits per pixel through a palette, opaque.
    for (const Case& c : pictures) {
        const PngForm form = ReadPngForm(BuiltinPicturePng(c.which));
        EXPECT_EQ(form.colourType, 3) << c.tag;
        EXPECT_EQ(form.bitDepth, 8) << c.tag;
        EXPECT_FALSE(form.hasTransparency) << c.tag;
    }
}

TEST_F(BuiltinBitmaps, every_small_icon_decodes_with_an_alpha_channel)
{
    for (int i = 0; i < IconCount; ++i) {
        const wxImage small = DecodePng(SmallIconPng(i));
        ASSERT_TRUE(small.IsOk()) << i;
        // This includes the indexed icons, whose transparency sits in the palette: it has to
        // arrive as alpha and not as a mask, since the darkened and faint forms are compared
        // through their alpha.
        EXPECT_TRUE(small.HasAlpha()) << i;
        EXPECT_FALSE(small.HasMask()) << i;
        // Every icon has transparent surroundings and an opaque body.
        int clear = 0, solid = 0;
        for (int y = 0; y < small.GetHeight(); ++y)
            for (int x = 0; x < small.GetWidth(); ++x) {
                // Each comparison adds 0 or 1, so these count the fully clear and fully opaque
                // pixels; partly transparent ones count for neither.
                clear += small.GetAlpha(x, y) == 0;
                solid += small.GetAlpha(x, y) == 255;
            }
        EXPECT_GT(clear, 0) << i;
        EXPECT_GT(solid, 0) << i;
    }
}

wxImage OnePixel(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    wxImage image(1, 1);
    image.SetRGB(0, 0, r, g, b);
    // The alpha channel must exist before a single alpha can be set. It starts out opaque, and the
    // next line replaces that.
    image.InitAlpha();
    image.SetAlpha(0, 0, a);
    return image;
}

// The fifth is subtracted from the HSV value, which runs from 0 to 1; it is not a factor. In 8-bit
// terms it is 51 steps: grey 230 has value 0.902 and ends near 0.702, which is 179.
TEST(DarkenImage, lowers_the_value_by_a_fifth_and_keeps_hue_saturation_and_alpha)
{
    struct Case {
        const char* tag;
        unsigned char r, g, b, a;
    } cases[] = {
        {"value 0.9, orange", 230, 115, 23, 255},
        {"value 0.9, grey", 230, 230, 230, 77},
        {"value 0.5, blue", 40, 60, 128, 128},
        {"value 0.15, dark red", 38, 10, 10, 255},
        {"value 0.2, exactly", 51, 20, 0, 255},
        {"black", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        wxImage image = OnePixel(c.r, c.g, c.b, c.a);
        const wxImage::HSVValue before = wxImage::RGBtoHSV(wxImage::RGBValue(c.r, c.g, c.b));
        DarkenImage(image);
        const wxImage::HSVValue after =
            wxImage::RGBtoHSV(wxImage::RGBValue(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)));
        EXPECT_EQ(image.GetAlpha(0, 0), c.a) << c.tag;
        // A value of 0.2 or less ends at black, where hue and saturation mean nothing, so the
        // checks below are skipped. 51 / 255 is the exact limit; the small margin keeps
        // floating-point rounding from putting it on the other side.
        if (before.value <= 0.2 + 1e-9) {
            EXPECT_EQ(image.GetRed(0, 0) + image.GetGreen(0, 0) + image.GetBlue(0, 0), 0) << c.tag;
            continue;
        }
        // 8-bit channels hold the value to within half a step.
        EXPECT_NEAR(after.value, before.value - 0.2, 0.5 / 255 + 1e-9) << c.tag;
        // Rounding three channels separately shifts their ratios a little, hence a looser margin
        // than for the value.
        EXPECT_NEAR(after.saturation, before.saturation, 0.02) << c.tag;
        // Grey has no saturation and therefore no hue to compare.
        if (before.saturation > 0) {
            EXPECT_NEAR(after.hue, before.hue, 0.01) << c.tag;
        }
    }
}

TEST(MakeImageFaint, keeps_only_the_alpha_above_200_and_leaves_colours)
{
    // The result is the alpha minus 200, but not below 0: 230 gives 30, while 200 and 100 both
    // give 0. The pair 200 and 201 pins the limit.
    struct Case {
        unsigned char in, out;
    } cases[] = {{0, 0}, {100, 0}, {200, 0}, {201, 1}, {230, 30}, {255, 55}};
    for (const Case& c : cases) {
        wxImage image = OnePixel(12, 34, 56, c.in);
        MakeImageFaint(image);
        EXPECT_EQ(image.GetAlpha(0, 0), c.out) << "alpha " << int(c.in);
        EXPECT_EQ(image.GetRed(0, 0), 12);
        EXPECT_EQ(image.GetGreen(0, 0), 34);
        EXPECT_EQ(image.GetBlue(0, 0), 56);
        // The single-value function must agree with the image form, because the test of the
        // derived sets uses it as its yardstick.
        EXPECT_EQ(FaintAlpha(c.in), c.out);
    }
    // An image without alpha counts as opaque: it becomes alpha 55.
    wxImage opaque(2, 1);
    MakeImageFaint(opaque);
    ASSERT_TRUE(opaque.HasAlpha());
    EXPECT_EQ(opaque.GetAlpha(1, 0), 55);
}

// Rebuilds each derived picture from its embedded PNG and compares it with the loaded bitmap, so
// it shows that the sets were derived from the right icon. Whether the darkening itself is right
// is left to the DarkenImage test.
TEST_F(BuiltinBitmaps, derived_sets_are_the_icons_darkened_and_made_faint)
{
    for (int i = 0; i < IconCount; ++i) {
        SCOPED_TRACE("icon " + std::to_string(i));
        wxImage large = DecodePng(LargeIconPng(i));
        wxImage small = DecodePng(SmallIconPng(i));
        wxImage darkLarge = DarkIconBitmaps[i].ConvertToImage();
        wxImage darkSmall = DarkSmallIconBitmaps[i].ConvertToImage();
        ASSERT_TRUE(darkLarge.HasAlpha());
        ASSERT_TRUE(darkSmall.HasAlpha());
        // A plain assignment would share the pixel data of the reference-counted wxImage. The copy
        // keeps the original colours for the darker count below.
        wxImage expectLarge = large.Copy();
        DarkenImage(expectLarge);
        wxImage expectSmall = small.Copy();
        DarkenImage(expectSmall);
        int darker = 0;
        for (int y = 0; y < large.GetHeight(); ++y)
            for (int x = 0; x < large.GetWidth(); ++x) {
                if (large.GetAlpha(x, y) != 255)
                    continue;  // premultiplied storage rounds translucent colours
                ASSERT_EQ(darkLarge.GetRed(x, y), expectLarge.GetRed(x, y)) << x << "," << y;
                ASSERT_EQ(darkLarge.GetGreen(x, y), expectLarge.GetGreen(x, y)) << x << "," << y;
                ASSERT_EQ(darkLarge.GetBlue(x, y), expectLarge.GetBlue(x, y)) << x << "," << y;
                // Counts the opaque pixels whose channel sum went down. Without it, a darkening
                // that did nothing would still pass, as the expected image would be just as
                // unchanged.
                darker += darkLarge.GetRed(x, y) + darkLarge.GetGreen(x, y) + darkLarge.GetBlue(x, y) <
                          large.GetRed(x, y) + large.GetGreen(x, y) + large.GetBlue(x, y);
            }
        EXPECT_GT(darker, 0);
        for (int y = 0; y < small.GetHeight(); ++y)
            for (int x = 0; x < small.GetWidth(); ++x) {
                // Alpha isn't affected by the rounding of premultiplied colours, so it is compared
                // at all pixels, and the colour just at opaque ones.
                ASSERT_EQ(darkSmall.GetAlpha(x, y), small.GetAlpha(x, y));
                if (small.GetAlpha(x, y) == 255) {
                    ASSERT_EQ(darkSmall.GetRed(x, y), expectSmall.GetRed(x, y)) << x << "," << y;
                }
            }
        // Compares alpha alone: even an opaque pixel falls to 55 here, so stored colours may be
        // rounded throughout.
        if (i < FaintIconCount) {
            const wxImage faint = FaintSmallIconBitmaps[i].ConvertToImage();
            ASSERT_TRUE(faint.HasAlpha());
            for (int y = 0; y < small.GetHeight(); ++y)
                for (int x = 0; x < small.GetWidth(); ++x)
                    ASSERT_EQ(faint.GetAlpha(x, y), FaintAlpha(small.GetAlpha(x, y))) << x << "," << y;
        }
    }
}

TEST_F(BuiltinBitmaps, badges_have_masks_with_a_clear_corner_and_a_drawn_middle)
{
    struct Case {
        const char* tag;
        const wxBitmap& badge;
    } cases[] = {{"DVD", DvdBadgeBitmap},       {"VHS", VhsBadgeBitmap}, {"HD-DVD", HdDvdBadgeBitmap},
                 {"BLU-RAY", BluRayBadgeBitmap}, {"UMD", UmdBadgeBitmap}};
    for (const Case& c : cases) {
        ASSERT_NE(c.badge.GetMask(), nullptr) << c.tag;
        // Drawn with its mask on red: the rounded corner shows the red.
        wxBitmap canvas(c.badge.GetWidth(), c.badge.GetHeight(), 24);
        wxMemoryDC dc(canvas);
        dc.SetBackground(wxBrush(wxColour(255, 0, 0)));
        dc.Clear();
        dc.DrawBitmap(c.badge, 0, 0, true);
        // The canvas must be released from the DC before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        const wxImage shown = canvas.ConvertToImage();
        // Red 255 would also hold for white; the green of 0 tells the background apart from it.
        EXPECT_EQ(shown.GetRed(0, 0), 255) << c.tag;
        EXPECT_EQ(shown.GetGreen(0, 0), 0) << c.tag;
        const int mx = c.badge.GetWidth() / 2, my = c.badge.GetHeight() / 2;
        EXPECT_FALSE(shown.GetRed(mx, my) == 255 && shown.GetGreen(mx, my) == 0) << c.tag;
        // Only shades of blue (and the transparent colour) are used.
        const wxImage own = c.badge.ConvertToImage();
        for (int y = 0; y < own.GetHeight(); ++y)
            for (int x = 0; x < own.GetWidth(); ++x) {
                // The converted image marks masked-out pixels with a mask colour, which is not
                // part of the badge's drawing and may break the blue rule.
                if (own.HasMask() && own.GetRed(x, y) == own.GetMaskRed() && own.GetGreen(x, y) == own.GetMaskGreen() &&
                    own.GetBlue(x, y) == own.GetMaskBlue())
                    continue;
                ASSERT_GE(own.GetBlue(x, y), own.GetRed(x, y)) << c.tag << " " << x << "," << y;
            }
    }
}

TEST_F(BuiltinBitmaps, tile_draws_at_screen_depth_with_its_own_pixels)
{
    const wxImage source = DecodePng(BuiltinPicturePng(BuiltinPicture::BackgroundTile));
    wxBitmap canvas(2 * BackgroundTileWidth, BackgroundTileHeight, 24);
    {
        // The inner block ends the DC's life, and with it the hold on the canvas, before the
        // conversion below.
        wxMemoryDC dc(canvas);
        dc.DrawBitmap(BackgroundTile, 0, 0, false);
        dc.DrawBitmap(BackgroundTile, BackgroundTileWidth, 0, false);
    }
    const wxImage shown = canvas.ConvertToImage();
    // A sample of 14 rows by 20 columns is compared, red in the left copy and blue in the right
    // one, which also shows that the second tile starts exactly at the tile's width.
    for (int y = 0; y < BackgroundTileHeight; y += 7)
        for (int x = 0; x < BackgroundTileWidth; x += 5) {
            ASSERT_EQ(shown.GetRed(x, y), source.GetRed(x, y)) << x << "," << y;
            ASSERT_EQ(shown.GetBlue(x + BackgroundTileWidth, y), source.GetBlue(x, y)) << x << "," << y;
        }
}

// A log target that counts what reaches it.
class CCountingLog : public wxLog {
public:
    int m_Count = 0;

protected:
    // Doesn't pass the record on, so a message is counted but not shown.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++m_Count; }
};

TEST(DecodePng, undecodable_bytes_give_an_invalid_image_and_no_message)
{
    // Starts with the full PNG signature, so the data can't be turned down for its first bytes
    // alone; it fails for what follows them.
    static const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4, 5};
    auto* counter = new CCountingLog;
    // The call hands back the old target without deleting it. That one must be active again before
    // the counter is deleted, or wxLog would keep a dangling pointer.
    wxLog* previous = wxLog::SetActiveTarget(counter);
    const wxImage broken = DecodePng(EmbeddedPicture{garbage, sizeof garbage});
    const wxImage empty = DecodePng(EmbeddedPicture{nullptr, 0});
    // Delivers messages still held back to the counter while it is the active target.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    EXPECT_FALSE(broken.IsOk());
    EXPECT_FALSE(empty.IsOk());
    EXPECT_EQ(counter->m_Count, 0);
    delete counter;
    // Indices outside the sets have no picture.
    EXPECT_EQ(LargeIconPng(15).m_Data, nullptr);
    EXPECT_EQ(SmallIconPng(-1).m_Data, nullptr);
}

} // namespace

namespace {

// The pixels, alpha and mask of every built-in bitmap, in a fixed order.
std::vector<std::string> BitmapContents()
{
    std::vector<const wxBitmap*> all = {&BackgroundTile, &SearchBackgroundTile, &NoMoviePictureBitmap,
                                        &NoPersonPictureBitmap, &NoPictureBitmap, &DvdBadgeBitmap,
                                        &VhsBadgeBitmap, &HdDvdBadgeBitmap, &BluRayBadgeBitmap, &UmdBadgeBitmap};
    for (int i = 0; i < IconCount; ++i) {
        all.push_back(&IconBitmaps[i]);
        all.push_back(&DarkIconBitmaps[i]);
        all.push_back(&DarkSmallIconBitmaps[i]);
    }
    for (int i = 0; i < MarkCount; ++i)
        all.push_back(&MarkBitmaps[i]);
    for (int i = 0; i < FaintIconCount; ++i)
        all.push_back(&FaintSmallIconBitmaps[i]);
    std::vector<std::string> contents;
    for (const wxBitmap* b : all) {
        if (!b->IsOk()) {
            // The placeholder keeps the later entries at their positions.
            contents.push_back("invalid");
            continue;
        }
        const wxImage image = b->ConvertToImage();
        // The size is part of the string because the bytes alone can't tell a 2x3 picture from a
        // 3x2 one.
        std::string c = std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight()) +
                        (b->GetMask() ? " mask " : " ");
        // Raw RGB data has no terminator and may contain zeros, so the length is given: 36x17
        // pixels make 1836 bytes.
        c.append(reinterpret_cast<const char*>(image.GetData()), 3u * image.GetWidth() * image.GetHeight());
        if (image.HasAlpha())
            c.append(reinterpret_cast<const char*>(image.GetAlpha()), 1u * image.GetWidth() * image.GetHeight());
        contents.push_back(c);
    }
    return contents;
}

TEST(BuiltinBitmapsOnAThread, decoding_begun_on_a_thread_gives_the_same_bitmaps_once_finished)
{
    // Needs that no earlier test left a begun decoding unfinished.
    EXPECT_FALSE(FinishBuiltinBitmaps()) << "nothing was begun";
    LoadBuiltinBitmaps();
    const std::vector<std::string> atOnce = BitmapContents();
    // Clears a tile, an icon and a badge, so that these three can match again only if the threaded
    // path really fills them.
    BackgroundTile = wxBitmap();
    IconBitmaps[3] = wxBitmap();
    UmdBadgeBitmap = wxBitmap();

    BeginBuiltinBitmaps();
    // The bitmaps are read after this call and not after the begin, since they are promised only
    // once it has finished.
    EXPECT_TRUE(FinishBuiltinBitmaps());
    const std::vector<std::string> threaded = BitmapContents();
    ASSERT_EQ(threaded.size(), atOnce.size());
    for (size_t i = 0; i < atOnce.size(); ++i) {
        // Two invalid bitmaps would compare equal, so this is checked separately.
        EXPECT_NE(threaded[i], "invalid") << "bitmap " << i;
        // Comparing inside EXPECT_TRUE keeps the raw pixel bytes out of a failure message.
        EXPECT_TRUE(threaded[i] == atOnce[i]) << "bitmap " << i << " differs";
    }
    EXPECT_FALSE(FinishBuiltinBitmaps()) << "the decoding was taken once";
}

} // namespace
