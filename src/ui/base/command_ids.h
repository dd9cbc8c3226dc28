#pragma once
// Command ids shared by menu items, keys, control-pad buttons and context
// menus. The numbers are the program's own and stay as they are: settings
// and tests name commands by them.

namespace tarvik::ui {

enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_EXIT = 57665,
    ID_APP_ABOUT = 57664,
    ID_HELP = 57670,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_CONTROLPAD = 103,
    ID_GET_QUAKE_LIST = 32809,
    ID_GET_QUAKEWORLD_LIST = 32810,
    ID_GET_HEXEN2_LIST = 32821,
    ID_EDIT_ADD = 32784,
    ID_EDIT_DEL = 32785,
    ID_SEARCH = 32814,
    ID_SELECT_ALL = 32824,
    ID_REFRESH_ALL = 32780,
    ID_OPTIONS = 32790,
    ID_MESSENGER = 32789,
    ID_LAUNCH = 32781,
    ID_GENERATE_HTML = 32791,
    ID_DAILY_NEWS = 32783,
    ID_NEW_IDEA = 32775,
    ID_REPORT_PROBLEM = 32774,
    ID_UPDATE_SELECTED = 32777,
    ID_ADD_TO_FREQUENT = 32776,
    ID_PROPERTY = 32822,
    // Control-pad buttons.
    IDC_OPTIONS = 1000,
    IDC_MESSENGER = 1002,
    IDC_ADD = 1010,
    IDC_DELETE = 1011,
    IDC_GAME = 1065,
    IDC_GO = 1066,
    IDC_TABS = 1005,
    IDC_PROGRESS = 1042,
    IDC_STATUS = 1068,
    IDC_REFRESH = 1071,
};

// A pane that handles some commands itself. The frame offers every command
// to the active pane first.
class CommandPane {
public:
    virtual ~CommandPane() = default;
    virtual bool Handles(int id) const = 0;
    virtual bool IsEnabled(int id) const
    {
        (void)id;
        return true;
    }
    virtual void Run(int id) = 0;
};

} // namespace tarvik::ui
