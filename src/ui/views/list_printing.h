#pragma once
// Printing a list as the user sees it: a table of its header and rows, in
// the shown order, after the print dialog.

class QAbstractItemModel;
class QWidget;

namespace tarvik::ui {

// Asks for a printer (the dialog is modal on parent) and prints model's
// header and rows as a bordered table; nothing when the dialog is cancelled.
void PrintItemModel(QWidget* parent, const QAbstractItemModel& model);

} // namespace tarvik::ui
