#pragma once
// Runs a function on the GUI thread and waits for it: directly when called
// there, through a blocking queued call from any other thread. Workers use
// it for everything that touches a widget, so calls keep their order.

#include <functional>

namespace tarvik::ui {

void RunOnGuiThread(const std::function<void()>& work);
bool OnGuiThread();

} // namespace tarvik::ui
