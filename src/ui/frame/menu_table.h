#pragma once
// The main window's menus as data: every item's command, text (with its key
// after a tab, as the menu shows it), prompt and key. The frame builds its
// menu bar from this table, so a new command is one line here.

#include <QKeySequence>

#include <vector>

namespace tarvik::ui {

struct MenuEntry {
    enum Kind {
        Item, // a command
        CheckItem, // a command shown with a tick, checked at start
        Separator,
        SubmenuStart, // text names the submenu; entries up to SubmenuEnd go in it
        SubmenuEnd,
        RecentFiles, // where the recent files are listed
    };
    Kind kind = Item;
    int id = 0;
    const char* text = "";
    // The status-line prompt; only its first line is shown (some carry a
    // second, shorter line after a line break, kept as written).
    const char* prompt = "";
    QKeyCombination key = {};
};

struct MenuDefinition {
    const char* title;
    std::vector<MenuEntry> entries;
};

// The menu bar from left to right.
const std::vector<MenuDefinition>& MainMenus();

} // namespace tarvik::ui
