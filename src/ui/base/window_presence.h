#pragma once
// Whether the main window is up and not closing. Workers and views ask it
// before they post work that only makes sense while the window lives.

namespace tarvik::ui {

bool MainWindowExists();
void SetMainWindowExists(bool exists);

} // namespace tarvik::ui
