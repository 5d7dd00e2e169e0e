// The video editor's own buttons and combo boxes, found by their numbers,
// for the tests that press and fill them.
#pragma once

#include "pages/panel_media.h"
#include "ui/button.h"
#include "ui/combo.h"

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
