#pragma once
// "Generate HTML" (Ctrl+G): writes the member, war or link page of the clan
// document for the control pad's tab 0, 1 or 3, asking for the file name with
// the save-as chooser first (the page's default name is offered; Cancel
// writes nothing).
//
// Entry points for the window: CanGenerateHtml (enabling of the command) and
// GenerateHtmlForTab (running it).

#include "data/clan_document.h"

namespace tarvik::ui {

// True for tabs 0 (members), 1 (wars) and 3 (links).
bool CanGenerateHtml(int tab);
// Writes the tab's page; false (nothing asked) for the other tabs.
bool GenerateHtmlForTab(ClanDocument& doc, int tab);

} // namespace tarvik::ui
