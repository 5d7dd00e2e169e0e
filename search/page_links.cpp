// The searches' seam to the pages.
#include "search/page_links.h"

PageLinks ThePageLinks;

CPanel* ItemPage() { return ThePageLinks.m_ItemPage ? ThePageLinks.m_ItemPage() : nullptr; }
CPanel* PersonPage() { return ThePageLinks.m_PersonPage ? ThePageLinks.m_PersonPage() : nullptr; }
