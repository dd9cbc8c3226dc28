/*
 * Masks a colour number to its low four bits, so 16 gives White again and -1 gives Blue, both
 * within the table.
 */
#include "data/colour_name.h"

namespace tarvik {

const char* ColourName(int number)
{
    static const char* const names[16] = {"White",  "Brown",    "Lavender", "Khaki",     "Red", "Lt Brown",
                                          "Peach",  "Lt Peach", "Purple",   "Dk Purple", "Tan", "Green",
                                          "Yellow", "Blue",     "Blue",     "Blue"};
    return names[number & 15];
}

} // namespace tarvik
