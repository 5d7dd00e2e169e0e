// The pages' own pictures on the real main window: the movie page's poster
// and the person page's portrait show their cached pictures on screen and
// size the page around them, ask for a missing one once the picture index is
// loaded and show it when it arrives from a loopback server, and take the
// no-picture form when the server has none; a click that opens a page
// paints its picture once, at its place, and later only its frame. The
// person page's header is the header's person form.
#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"

#include "app/paths.h"
#include "app/picture_names.h"
#include "pages/header.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/search_globals.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "services/picture_thread.h"
#include "tests/gui/picture_state.h"
#include "tests/support/http_test_server.h"
#include "ui/globals.h"
#include "pages/page_switch.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "pages/page_globals.h"

#include <wx/eventfilter.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

using namespace guitest;

class PagePicturesTest : public PictureShellTest {
protected:
    // The colours at the middles of the window's four quarters as the
    // screen shows them, each near the expected one (JPEG shifts colours a
    // little): a picture cut, moved, turned or stretched wrong shows
    // another colour in some quarter.
    using Quarters = std::array<wxColour, 4>; // top left, top right, bottom left, bottom right
    static bool ShowsQuarters(wxWindow* window, const Quarters& expected)
    {
        const wxImage shot = ScreenImage(window);
        if (!shot.IsOk())
            return false;
        const int w = shot.GetWidth(), h = shot.GetHeight();
        const wxPoint at[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i) {
            const int dr = shot.GetRed(at[i].x, at[i].y) - expected[i].Red(),
                      dg = shot.GetGreen(at[i].x, at[i].y) - expected[i].Green(),
                      db = shot.GetBlue(at[i].x, at[i].y) - expected[i].Blue();
            if (std::abs(dr) >= 12 || std::abs(dg) >= 12 || std::abs(db) >= 12)
                return false;
        }
        return true;
    }
    static bool ShowsColour(wxWindow* window, const wxColour& expected)
    {
        return ShowsQuarters(window, {expected, expected, expected, expected});
    }
    // A JPEG of four quarters in the given colours, inside a black band of
    // `band` pixels.
    static std::string QuarteredJpeg(int width, int height, const Quarters& colours, int band = 0)
    {
        wxImage image(width, height);
        const wxRect quarters[4] = {wxRect(0, 0, width / 2, height / 2), wxRect(width / 2, 0, width - width / 2, height / 2),
                                    wxRect(0, height / 2, width / 2, height - height / 2),
                                    wxRect(width / 2, height / 2, width - width / 2, height - height / 2)};
        for (int i = 0; i < 4; ++i)
            image.SetRGB(quarters[i], colours[i].Red(), colours[i].Green(), colours[i].Blue());
        if (band > 0)
            for (const wxRect& side : {wxRect(0, 0, width, band), wxRect(0, height - band, width, band),
                                       wxRect(0, 0, band, height), wxRect(width - band, 0, band, height)})
                image.SetRGB(side, 0, 0, 0);
        testsupport::TempDir dir;
        image.SaveFile(wxString::FromUTF8(dir.file("q.jpg")), wxBITMAP_TYPE_JPEG);
        return testsupport::ReadFile(dir.file("q.jpg"));
    }

    // The poster's width for a loaded picture, as the page computes it.
    static int PictureWidthFor(int width, int height)
    {
        return (PagePictureHeight - 2) * width / height + 2;
    }

    const wxColour m_Red{200, 40, 40};
    const wxColour m_Green{40, 160, 60};
    const wxColour m_Blue{40, 60, 200};
    const wxColour m_Yellow{220, 200, 40};
    // The poster's and the portrait's quarters.
    const Quarters m_Poster{m_Red, m_Green, m_Blue, m_Yellow};
    const Quarters m_Portrait{m_Yellow, m_Blue, m_Green, m_Red};
};

TEST_F(PagePicturesTest, both_pages_show_their_cached_pictures_and_lay_out_around_them)
{
    PutInCache("Items/02/0000002.jpg", QuarteredJpeg(170, 200, m_Poster));
    PutInCache("Persons/03/0000003.jpg", QuarteredJpeg(120, 200, m_Portrait));
    ShowPages();
    CPicture* poster = ItemPanel->m_Poster;
    CPicture* portrait = PersonPanel->m_Picture;
    EXPECT_EQ(MoviePagePicture, poster);
    EXPECT_EQ(PersonPagePicture, portrait);
    ASSERT_EQ(poster->m_State, CPicture::SmallShown);
    ASSERT_EQ(portrait->m_State, CPicture::SmallShown);

    // Each picture keeps its shape at the page's picture height, and the
    // header stands beside it.
    EXPECT_EQ(poster->GetRect(), wxRect(10, 10, PictureWidthFor(170, 200), PagePictureHeight));
    EXPECT_EQ(portrait->GetRect(), wxRect(10, 10, PictureWidthFor(120, 200), PagePictureHeight));
    EXPECT_EQ(ItemPanel->m_Header->GetPosition().x, PictureWidthFor(170, 200) + 10);
    EXPECT_EQ(PersonPanel->m_Header->GetPosition().x, PictureWidthFor(120, 200) + 10);
    EXPECT_TRUE(ShowsQuarters(poster, m_Poster)) << "the poster on screen";
    EXPECT_TRUE(ShowsQuarters(portrait, m_Portrait)) << "the portrait on screen";
    EXPECT_TRUE(PictureQueue.IsEmpty()) << "nothing asked for while the index is not loaded";

    // Another movie without a cached poster: the empty box of the default
    // width, nothing asked for before the index is known.
    ItemPanel->ShowMovie(3);
    Pump(3);
    EXPECT_EQ(poster->m_State, CPicture::Undecided);
    EXPECT_EQ(poster->GetSize(), wxSize(PagePictureWidth, PagePictureHeight));
    EXPECT_TRUE(ShowsColour(poster, wxColour(238, 243, 251))) << "the empty box";
    EXPECT_TRUE(PictureQueue.IsEmpty());
}

// A cached poster fills its frame whole: on the screen every pixel of the
// window's edge is the frame's colour, and the whole picture fills the
// inside, its black band and its quarters each where the picture has them
// (a picture drawn from a part of itself, or moved, moves the band's inner
// edges or the seams).
TEST_F(PagePicturesTest, a_cached_poster_fills_its_frame_to_the_edge)
{
    const int width = 170, height = 200, band = 16;
    PutInCache("Items/02/0000002.jpg", QuarteredJpeg(width, height, m_Poster, band));
    ShowPages();
    CPicture* poster = ItemPanel->m_Poster;
    ASSERT_EQ(poster->m_State, CPicture::SmallShown);
    ASSERT_TRUE(RunUntil([this, poster] { return ShowsQuarters(poster, m_Poster); }));
    const wxImage shot = ScreenImage(poster);
    const int w = shot.GetWidth(), h = shot.GetHeight();
    ASSERT_EQ(w, PictureWidthFor(width, height));
    // The frame's colour give or take a shade: where its lines meet, at the
    // top left, the drawing blends the corner a shade darker.
    auto frame = [&shot](int x, int y) {
        return std::abs(shot.GetRed(x, y) - 243) <= 2 && std::abs(shot.GetGreen(x, y) - 243) <= 2 &&
               std::abs(shot.GetBlue(x, y) - 243) <= 2;
    };
    int offFrame = 0;
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1})
            offFrame += !frame(x, y);
    for (int y = 0; y < h; ++y)
        for (int x : {0, w - 1})
            offFrame += !frame(x, y);
    EXPECT_EQ(offFrame, 0) << "pixels of the poster's edge are not the frame's";
    // Inside the frame, the picture scaled to w - 2 by h - 2: each pixel of
    // the band's colour or of its quarter's (give or take what JPEG's
    // blocks shift), but for a few pixels beside the edges between colours,
    // which JPEG (its colours kept at half the resolution) and the scaling
    // blur.
    const int blur = 5;
    auto near = [blur](int at, int edge) { return std::abs(at - edge) < blur; };
    const int bandX = 1 + band * (w - 2) / width, bandY = 1 + band * (h - 2) / height;
    const int seamX = 1 + (w - 2) / 2, seamY = 1 + (h - 2) / 2;
    int misplaced = 0;
    std::string first;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            if (near(x, bandX) || near(x, w - bandX) || near(y, bandY) || near(y, h - bandY) || near(x, seamX) ||
                near(y, seamY))
                continue;
            const bool inBand = x < bandX || x >= w - bandX || y < bandY || y >= h - bandY;
            const wxColour c = inBand ? *wxBLACK : m_Poster[(y < seamY ? 0 : 2) + (x < seamX ? 0 : 1)];
            if (std::abs(shot.GetRed(x, y) - c.Red()) < 40 && std::abs(shot.GetGreen(x, y) - c.Green()) < 40 &&
                std::abs(shot.GetBlue(x, y) - c.Blue()) < 40)
                continue;
            if (misplaced++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") of " + std::to_string(w) + " by " +
                        std::to_string(h) + ", " + ColourText(PixelAt(wxBitmap(shot), x, y));
        }
    EXPECT_EQ(misplaced, 0) << "pixels inside the frame are not of the picture's colour there, the first at "
                            << first;
}

TEST_F(PagePicturesTest, missing_pictures_are_asked_for_and_shown_when_they_arrive)
{
    HttpTestServer server;
    server.Serve("/RivuzoDev/Items/002/0000002.jpg", HttpResponse::Slow(QuarteredJpeg(170, 200, m_Poster), 400, 20ms));
    server.Serve("/RivuzoDev/Persons/003/0000003.jpg", HttpResponse::Slow(QuarteredJpeg(120, 200, m_Portrait), 400, 20ms));
    PictureBaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));
    ShowPages();
    CPicture* poster = ItemPanel->m_Poster;
    CPicture* portrait = PersonPanel->m_Picture;
    EXPECT_EQ(poster->m_State, CPicture::Undecided);
    EXPECT_EQ(portrait->m_State, CPicture::Undecided);

    // The probe's event: both pages ask for their pictures, which download.
    PictureIndexReady = true;
    Deliver(PictureIndexLoadedEvent, wxString());
    EXPECT_EQ(poster->m_State, CPicture::Downloading);
    EXPECT_EQ(portrait->m_State, CPicture::Downloading);
    EXPECT_TRUE(PictureQueue.Text().Contains("si0000002|")) << PictureQueue.Text();
    EXPECT_TRUE(PictureQueue.Text().Contains("sp0000003|")) << PictureQueue.Text();

    // Drip-fed downloads: a loaded machine stretches every pause of the
    // server's and each turn of the picture queue.
    ASSERT_TRUE(PumpUntil([&] {
        return poster->m_State == CPicture::SmallShown && portrait->m_State == CPicture::SmallShown;
    }, 60));
    EXPECT_EQ(server.RequestCount(), 2u) << "each asked for once";
    // Their arrival lays the pages out again around them.
    EXPECT_EQ(poster->GetSize(), wxSize(PictureWidthFor(170, 200), PagePictureHeight));
    EXPECT_EQ(portrait->GetSize(), wxSize(PictureWidthFor(120, 200), PagePictureHeight));
    EXPECT_EQ(ItemPanel->m_Header->GetPosition().x, PictureWidthFor(170, 200) + 10);
    EXPECT_EQ(PersonPanel->m_Header->GetPosition().x, PictureWidthFor(120, 200) + 10);
    EXPECT_TRUE(ShowsQuarters(poster, m_Poster));
    EXPECT_TRUE(ShowsQuarters(portrait, m_Portrait));

    // A person the server has no portrait of: the no-picture form, with its
    // help, and not asked for again.
    PersonPanel->ShowPerson(2);
    EXPECT_EQ(portrait->m_State, CPicture::Downloading);
    ASSERT_TRUE(PumpUntil([&] { return portrait->m_State == CPicture::NoPicture; }, 60));
    EXPECT_EQ(portrait->GetToolTipText(), CPicture::NoPictureTip);
    EXPECT_EQ(portrait->GetSize(), wxSize(PagePictureWidth, PagePictureHeight));
    const unsigned asked = server.RequestCount();
    PersonPanel->ShowPerson(3);
    PersonPanel->ShowPerson(2);
    EXPECT_EQ(portrait->m_State, CPicture::NoPicture);
    EXPECT_EQ(server.RequestCount(), asked);
    EXPECT_TRUE(PumpUntil([] { return !QueueTimerRunning; }, 60));
}

TEST_F(PagePicturesTest, the_person_page_shows_its_name_and_sentence_in_the_headers_person_form)
{
    ShowPages();
    CHeader* header = PersonPanel->m_Header;
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->m_PersonForm);
    EXPECT_EQ(header->m_TitleText, "Stewart, James");
    EXPECT_EQ(header->m_TitleText, PersonPanel->m_TitleLine);
    EXPECT_EQ(header->m_AttributeText, PersonPanel->m_Subtitle);
    // The header sits beside the portrait, as high as the picture and more.
    EXPECT_EQ(header->GetRect(), wxRect(PagePictureWidth + 10, 3, PersonPanel->m_Width - PagePictureWidth - 13,
                                        PagePictureHeight + 14));
    // Its three icons are the page's and lie inside it, where its layout
    // puts them.
    for (CIcon* icon : {PersonPanel->m_RatingIcon, PersonPanel->m_ImdbIcon, PersonPanel->m_InterviewsIcon}) {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetParent(), header);
    }
    for (const HeaderIconSpot& spot : header->m_Layout.m_Icons)
        EXPECT_EQ(header->Icon(spot.m_Kind)->GetPosition(), wxPoint(spot.m_X, spot.m_Y)) << spot.m_Kind;
    ASSERT_EQ(header->m_Layout.m_TitleLines.size(), 1u);
    // The name is drawn in the skin's white over the background.
    const wxImage shot = ScreenImage(header);
    ASSERT_TRUE(shot.IsOk());
    int white = 0;
    for (int y = 0; y < header->m_Layout.m_IconRowY; ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            white += shot.GetRed(x, y) == 255 && shot.GetGreen(x, y) == 255 && shot.GetBlue(x, y) == 255;
    EXPECT_GT(white, 40) << "the name's letters";
    // A sentence below it, two pixels lower in the person form, stands on
    // the baseline Tahoma gave it.
    header->m_AttributeText = "born May 20, 1908 in Indiana, Pennsylvania, USA";
    header->SetItem();
    ASSERT_EQ(header->m_Layout.m_AttributeLines.size(), 1u);
    const int y = header->m_Layout.m_IconRowY - 20;
    guitest::ExpectTahomaBaselines(header, {{"the sentence", wxRect(0, y, shot.GetWidth(), 13), y, 8}});

    // A long name wraps in the header's lines rather than running under the icons.
    col::Text(PersonTable[3]) = "Wolfeschlegelsteinhausenbergerdorff, Hubert Blaine Maximilian Alexander";
    PersonPanel->ShowPerson(3);
    EXPECT_GT(header->m_Layout.m_TitleLines.size(), 1u);
}

// The places a window had at each of its paints, while it lives.
class PaintPlaces : public wxEventFilter {
public:
    explicit PaintPlaces(wxWindow* window) : m_Window(window) { wxEvtHandler::AddFilter(this); }
    ~PaintPlaces() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == m_Window)
            m_Places.push_back(m_Window->GetRect());
        return Event_Skip;
    }
    wxWindow* m_Window;
    std::vector<wxRect> m_Places;
};

// The pages over the sample database, opened by real clicks on the movie
// filter grid (the poster) and on the cast (the portrait).
class PageClickPicturesTest : public PagePicturesTest {
protected:
    void SetUp() override
    {
        PagePicturesTest::SetUp();
        BindSampleDatabaseWithLists();
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        GridSettings = GridSettingsValues();
        LastMovieSearch = -1;
    }

    // A quick hand's click on a cell of the grid's page, followed until its
    // serving has ended and the toolkit is quiet.
    static void ClickCell(CGrid* grid, int cell)
    {
        grid->CellRect(cell);
        const wxPoint at = guitest::OnScreen(grid,
            wxPoint(1 + grid->m_CellX + grid->m_CellWidth / 2, 1 + grid->m_CellY + grid->m_PixelOffset + 12));
        wxUIActionSimulator sim;
        guitest::MovePointer(at);
        sim.MouseClick();
        ASSERT_TRUE(RunUntil([] { return CurrentScrollRequest == -1; }));
        Pump(10);
    }

    // The cache file name of a page picture below the picture folder.
    static std::string CacheName(bool movie, int id)
    {
        const wxString text = wxString::Format("%07d", id);
        return std::string(movie ? "Items/" : "Persons/") + text.Mid(5, 2).utf8_string() + "/" + text.utf8_string() +
               ".jpg";
    }

    // The owner of the queue timer's ticks that does nothing with them; it
    // outlives the main window.
    wxEvtHandler m_Still;
};

TEST_F(PageClickPicturesTest, a_click_paints_the_page_picture_once_in_its_place_and_later_only_its_frame)
{
    // Each paint counted is one the click brought: the steps go unchecked
    // against a repaint, which would add its own.
    RepaintCheckOff unchecked;
    CFrameMain* main = MakeMain(1100, 800);
    main->Raise();
    // The marks of pending pictures do not turn here.
    main->m_QueueTimer.SetOwner(&m_Still);
    ItemFilteredSearchPanel->Search(true);
    ASSERT_TRUE(RunUntil([] { return MovieFilterGrid->IsShownOnScreen() && MovieFilterGrid->m_PagesDrawn > 0; }));
    ItemPanel->ShowMovie(MovieFilterGrid->ItemAt(0));
    Pump(10);
    // Two persons of the movie's cast, for the portrait.
    int cast[2] = {-1, -1};
    int castCells[2] = {-1, -1};
    for (int g = 0; g < CastGrid->m_RowCount && castCells[1] < 0; ++g) {
        const int k = castCells[0] < 0 ? 0 : 1;
        if (k == 1 && CastGrid->ItemAt(g) == cast[0])
            continue;
        cast[k] = CastGrid->ItemAt(g);
        castCells[k] = g;
    }
    ASSERT_GE(castCells[1], 0) << "a cast of two persons";
    ASSERT_LT(castCells[1], CastGrid->m_Columns * CastGrid->m_RowsPerPage);

    struct Case {
        const char* what;
        bool movie;
        int cells[2];       // the cell of the item with a cached picture, and of one without
        int ids[2];
    };
    const Case cases[] = {
        {"poster", true, {0, 1}, {MovieFilterGrid->ItemAt(0), MovieFilterGrid->ItemAt(1)}},
        {"portrait", false, {castCells[0], castCells[1]}, {cast[0], cast[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureIndexReady = false;
        PictureQueue.Clear();
        ASSERT_NE(c.ids[0], c.ids[1]);
        PutInCache(CacheName(c.movie, c.ids[0]), QuarteredJpeg(170, 200, m_Poster));
        CGrid* grid = c.movie ? MovieFilterGrid : CastGrid;
        CPicture* picture = c.movie ? ItemPanel->m_Poster : PersonPanel->m_Picture;
        wxWindow* header = c.movie ? static_cast<wxWindow*>(ItemPanel->m_Header) : PersonPanel->m_Header;
        const wxRect cachedPlace(10, 10, PictureWidthFor(170, 200), PagePictureHeight);
        const wxRect emptyPlace(10, 10, PagePictureWidth, PagePictureHeight);
        if (!c.movie) {
            // The person page takes the filter panel's place again, beside
            // the movie of the cast.
            RestorePersonPanel();
            ItemPanel->ShowMovie(MovieFilterGrid->ItemAt(0));
            Pump(10);
        }

        // A click on the cell of item k that shows its picture in that
        // state, painted once, in that place.
        auto paintedOnce = [&](int k, int state, const wxRect& place) {
            PaintPlaces paints(picture);
            ClickCell(grid, c.cells[k]);
            ASSERT_EQ(c.movie ? CurrentMovie : CurrentPerson, c.ids[k]);
            EXPECT_EQ(picture->m_State, state);
            ASSERT_EQ(paints.m_Places.size(), 1u);
            EXPECT_EQ(paints.m_Places[0], place);
        };
        // A cached picture: drawn once, at the width of its shape, in the
        // paint that shows the page.
        paintedOnce(0, CPicture::SmallShown, cachedPlace);
        EXPECT_TRUE(ShowsQuarters(picture, m_Poster)) << "the picture on screen";
        EXPECT_EQ(header->GetPosition().x, cachedPlace.GetWidth() + 10);
        // None cached, the picture index not loaded: the empty box of the
        // default width, drawn once; the end of the click changes nothing.
        paintedOnce(1, CPicture::Undecided, emptyPlace);
        {
            const wxImage shown = ScreenImage(picture, false);
            ASSERT_TRUE(shown.IsOk());
            EXPECT_EQ(shown.GetRed(shown.GetWidth() / 2, shown.GetHeight() / 2), 238) << "the empty box, no mark";
            EXPECT_TRUE(PictureQueue.IsEmpty());
        }
        // The index loaded: the click's end asks for the picture, and only
        // the box's frame is painted again, with the download mark.
        ClickCell(grid, c.cells[0]);
        PictureIndexReady = true;
        {
            PaintPlaces paints(picture);
            PaintPlaces headerPaints(header);
            ClickCell(grid, c.cells[1]);
            EXPECT_EQ(picture->m_State, CPicture::Downloading);
            EXPECT_TRUE(PictureQueue.Text().Contains(wxString::Format("s%c%07d|", c.movie ? 'i' : 'p', c.ids[1])))
                << PictureQueue.Text();
            ASSERT_EQ(paints.m_Places.size(), 2u) << "the empty box, then the box with its mark";
            EXPECT_EQ(paints.m_Places[0], emptyPlace);
            EXPECT_EQ(paints.m_Places[1], emptyPlace);
            EXPECT_EQ(headerPaints.m_Places.size(), 1u) << "the header with the page only";
            const wxImage shown = ScreenImage(picture, false);
            ASSERT_TRUE(shown.IsOk());
            const wxColour box(238, 243, 251);
            int mark = 0;
            for (int y = 0; y < shown.GetHeight(); ++y)
                for (int x = 0; x < shown.GetWidth(); ++x)
                    mark += wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)) != box &&
                            std::abs(x - shown.GetWidth() / 2) <= 8 && std::abs(y - shown.GetHeight() / 2) <= 8;
            EXPECT_GT(mark, 10) << "the download mark in the box's middle";
        }
        // The picture arrives later: it is drawn, the page laid out around it.
        PutInCache(CacheName(c.movie, c.ids[1]), QuarteredJpeg(170, 200, m_Portrait));
        Deliver(PictureDownloadedEvent, wxString::Format("s%c%07d|", c.movie ? 'i' : 'p', c.ids[1]));
        Pump(5);
        EXPECT_EQ(picture->m_State, CPicture::SmallShown);
        EXPECT_EQ(picture->GetRect(), cachedPlace);
        EXPECT_TRUE(ShowsQuarters(picture, m_Portrait)) << "the picture that came, on screen";
    }
}

} // namespace
