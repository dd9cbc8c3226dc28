/*
 * Builds the menu bar's table on the first call of MainMenus() and hands out the same read-only
 * list from then on. The helpers in the unnamed namespace make one kind of entry each and leave
 * the fields that kind does not use at their defaults. Entries stand in menu order, and a submenu
 * is not a nested list: its start and end are marks in the flat row of entries, so a reader of the
 * table has to keep track of them. Texts and prompts are bare pointers, which works because they
 * are string literals that live as long as the program.
 */
#include "ui/frame/menu_table.h"

#include "ui/base/command_ids.h"

namespace tarvik::ui {

namespace {

// Without a key argument the entry holds a default QKeyCombination, which in Qt is Key_unknown and
// not zero, so a test for "no key" has to compare with that. Text and key are independent: to
// change a shortcut, edit both the part after the tab and the last argument.
MenuEntry Item(int id, const char* text, const char* prompt, QKeyCombination key = {})
{
    return {MenuEntry::Item, id, text, prompt, key};
}
// Takes no key, so a ticked item that needs a shortcut first needs a further parameter here.
MenuEntry Check(int id, const char* text, const char* prompt)
{
    return {MenuEntry::CheckItem, id, text, prompt, {}};
}
MenuEntry Separator()
{
    return {MenuEntry::Separator};
}
// Has to be closed by a SubmenuEnd() in the same menu; id stays 0 because the submenu's title is
// no command.
MenuEntry Submenu(const char* text)
{
    return {MenuEntry::SubmenuStart, 0, text};
}
MenuEntry SubmenuEnd()
{
    return {MenuEntry::SubmenuEnd};
}
MenuEntry Recent()
{
    return {MenuEntry::RecentFiles};
}

} // namespace

const std::vector<MenuDefinition>& MainMenus()
{
    // A function-local static is built at first use, not at program start, and C++ guards that
    // first build against two threads.
    static const std::vector<MenuDefinition> menus{
        {"Tarvik",
         {
             Item(ID_FILE_NEW, "&New\tCtrl+N", "Create a new document\nNew", Qt::CTRL | Qt::Key_N),
             Item(ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing document\nOpen", Qt::CTRL | Qt::Key_O),
             Item(ID_FILE_SAVE, "&Save\tCtrl+S", "Save the active document\nSave", Qt::CTRL | Qt::Key_S),
             Item(ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name\nSave As"),
             Separator(),
             Submenu("Get Latest Server List"),
             Item(ID_GET_QUAKE_LIST, "Quake ", "Download latest quake server list ...  "),
             Item(ID_GET_QUAKEWORLD_LIST, "Quake World", "Download the latest quake world server list ..."),
             Item(ID_GET_HEXEN2_LIST, "Hexen II", "Get Latest Hexen II server list from Ironman"),
             SubmenuEnd(),
             Separator(),
             Recent(),
             Item(ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents\nExit", Qt::CTRL | Qt::Key_Q),
         }},
        {"&Edit",
         {
             Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Undo the last action\nUndo", Qt::CTRL | Qt::Key_Z),
             Separator(),
             Item(ID_EDIT_ADD, "&Add\tIns", "Add new item to the current view", QKeyCombination(Qt::Key_Insert)),
             Item(ID_EDIT_DEL, "&Del\tDel", "Delete selected item from the current view",
                  QKeyCombination(Qt::Key_Delete)),
             Item(ID_SEARCH, "Search ...\tCtrl+F", "Search for players or servers in the current data record",
                  Qt::CTRL | Qt::Key_F),
             Item(ID_SELECT_ALL, "Select All ...\tCtrl+A", "Selecte all items in current view...",
                  Qt::CTRL | Qt::Key_A),
         }},
        {"&View",
         {
             Check(ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar"),
             Check(ID_VIEW_CONTROLPAD, "&Master ControlPad", "Show or hide the control pad"),
             Separator(),
             Item(ID_REFRESH_ALL, "&Refresh Entire View\tCtrl+R",
                  "Tarvik will query each individual server in the current view", Qt::CTRL | Qt::Key_R),
         }},
        {"Features",
         {
             Item(ID_OPTIONS, "Op&tions\tCtrl+T", "Edit Misc Options. ", Qt::CTRL | Qt::Key_T),
             Item(ID_MESSENGER, "&Messenger\tCtrl+M", "Tarvik's loyal messenger = TPS", Qt::CTRL | Qt::Key_M),
             Item(ID_LAUNCH, "&Launch Quake\tCtrl+L", "Launch Quake network game to the selected site",
                  Qt::CTRL | Qt::Key_L),
             Item(ID_GENERATE_HTML, "&Generate HTML\tCtrl+G", "Generate HTML code for current view",
                  Qt::CTRL | Qt::Key_G),
         }},
        {"&Help",
         {
             Item(ID_HELP, "Tarvik &Help\tF1", "Read how to use Tarvik", QKeyCombination(Qt::Key_F1)),
             Separator(),
             Item(ID_DAILY_NEWS, "Daily News", "Read today's Tarvik news"),
             Item(ID_NEW_IDEA, "I have a new idea!", "Send us your new ideas.  Thank you."),
             Item(ID_REPORT_PROBLEM, "Report Problem", "Email us a bug report, and we will fix the bug ASAP."),
             Separator(),
             Item(ID_APP_ABOUT, "&About Tarvik...", "About Tarvik"),
         }},
    };
    return menus;
}

} // namespace tarvik::ui
