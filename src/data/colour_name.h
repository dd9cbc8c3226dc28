#pragma once
// Display names of Quake's sixteen player colours.

namespace tarvik {

// The name of colour number (only its low four bits count).
const char* ColourName(int number);

} // namespace tarvik
