/*
 * Maps tab numbers to the document's page writers; the check and the switch must name the same
 * tabs.
 */
#include "ui/dialogs/html_pages.h"

namespace tarvik::ui {

bool CanGenerateHtml(int tab)
{
    return tab == 0 || tab == 1 || tab == 3;
}

bool GenerateHtmlForTab(ClanDocument& doc, int tab)
{
    // True means the tab has a writer, not that a page was saved.
    switch (tab) {
    case 0: doc.WriteMemberPage(); return true;
    case 1: doc.WriteWarPage(); return true;
    case 3: doc.WriteLinkPage(); return true;
    default: return false;
    }
}

} // namespace tarvik::ui
