// The video editor's own buttons and combo boxes, found by their numbers,
// for the tests that press and fill them.
#pragma once

#include "pages/panel_media.h"
#include "ui/frame.h"
#include "ui/message_panel.h"
#include "ui/button.h"
#include "ui/combo.h"

#include <vector>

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
