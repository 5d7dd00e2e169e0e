// What the video editor's tests share: the editor's own buttons and combo
// boxes found by their numbers, the open editors and message window, a
// store pack, and a new collection joined to the windows.
#pragma once

#include "app/collection.h"
#include "app/paths.h"
#include "app/schema.h"
#include "pages/panel_media.h"
#include "search/cell_texts.h"
#include "search/grid.h"
#include "shell/collection_links.h"
#include "tests/support/test_support.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/frame.h"
#include "ui/message_panel.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

// The editor's button numbered `id`, or null.
inline CButton* ButtonOf(CPanelMedia* editor, int id)
{
    for (CButton* b : editor->m_Buttons)
        if (b->m_Id == id)
            return b;
    return nullptr;
}

// The editor's combo box of that kind, or null.
inline CCombo* ComboOf(CPanelMedia* editor, int kind)
{
    for (CCombo* c : editor->m_Combos)
        if (c->m_Kind == kind)
            return c;
    return nullptr;
}

// The video editors open, in the order their frames were made.
inline std::vector<CPanelMedia*> Editors()
{
    std::vector<CPanelMedia*> editors;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<CFrame*>(w))
            if (f->m_Kind == FrameMediaEditor && !f->IsBeingDeleted() && f->m_Panel)
                editors.push_back(static_cast<CPanelMedia*>(f->m_Panel));
    return editors;
}

// The video editor opened last, or null.
inline CPanelMedia* Editor()
{
    const std::vector<CPanelMedia*> editors = Editors();
    return editors.empty() ? nullptr : editors.back();
}

// The message window that is open, or null.
inline CPanelMessage* Message()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<CFrame*>(w))
            if (f->m_Kind == FrameMessage && !f->IsBeingDeleted())
                return dynamic_cast<CPanelMessage*>(f->m_Panel);
    return nullptr;
}

// A pack known in stores, row 1 of the store's packs, of these movies in
// this order, its video of the store's media type `mediaType`.
inline void MakeStorePack(const char* name, const std::vector<int>& members, int mediaType)
{
    const int n = static_cast<int>(members.size());
    ExistingPackTable.SetSize(2);
    col::Text(ExistingPackTable[1]) = name;
    col::PackSize(ExistingPackTable[1]) = n;
    ExistingPackVideoTable.SetSize(2);
    col::MediaType(ExistingPackVideoTable[1]) = mediaType;
    PackLinkTable.SetSize(n + 1);
    col::Ref(ExistingPackTable[1]) = 1;
    for (int l = 1; l <= n; ++l) {
        col::PackRef(PackLinkTable[l]) = 1;
        col::Ref(PackLinkTable[l]) = members[static_cast<size_t>(l - 1)];
        col::NextOfPack(PackLinkTable[l]) = l < n ? l + 1 : 0;
    }
}

// The two shops' offer lists, a row for each product id in turn, at one
// price a shop (0: no offer).
inline void SetShopOffers(c4_View& shopOne, c4_View& shopTwo, const std::vector<const char*>& keys, int centsOne,
                          int centsTwo)
{
    shopOne = c4_View();
    shopTwo = c4_View();
    for (const char* key : keys) {
        c4_Row row;
        col::PriceKey(row) = key;
        col::PriceCents(row) = centsOne;
        shopOne.Add(row);
        col::PriceCents(row) = centsTwo;
        shopTwo.Add(row);
    }
}

// A new collection in the folder, with its working copy beside it and the
// program's folders there, joined to the windows as at start-up.
inline void OpenNewCollectionWithSeams(const testsupport::TempDir& dir)
{
    ProgramPaths::Init(wxString::FromUTF8(dir.path() + "/"), wxString::FromUTF8(dir.path() + "/"));
    CollectionPath = wxString::FromUTF8(dir.file("MyReelkeeping.reel"));
    WorkingCopyPath = wxString::FromUTF8(dir.file("work.reel"));
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Created);
    ConnectCollectionSeams();
}

// Types the text into the editor's combo of that kind as the frame's keys
// would.
inline void TypeIntoCombo(CPanelMedia* editor, int kind, const char* text)
{
    CCombo* combo = ComboOf(editor, kind);
    ASSERT_NE(combo, nullptr) << "combo " << kind;
    combo->StartEdit();
    for (const char* p = text; *p; ++p)
        editor->OnChar(static_cast<unsigned char>(*p));
    combo->EndEdit();
}

// The pixels of the selection's outer frame colour in that line of a grid
// of one element a line, in the grid's picture `shown` (`offset` pixels
// scrolled into the first line).
inline int FramedPixels(const CGrid* grid, const wxImage& shown, int line, int offset = 0)
{
    const wxRect area(1, 1 + line * grid->m_RowHeight + offset, grid->m_ClientWidth, grid->m_RowHeight);
    int framed = 0;
    for (int y = std::max(0, area.y); y < std::min(shown.GetHeight(), area.GetBottom() + 1); ++y)
        for (int x = std::max(0, area.x); x < std::min(shown.GetWidth(), area.GetRight() + 1); ++x)
            framed += shown.GetRed(x, y) == gridcolours::SelectedOuter.r &&
                      shown.GetGreen(x, y) == gridcolours::SelectedOuter.g &&
                      shown.GetBlue(x, y) == gridcolours::SelectedOuter.b;
    return framed;
}
