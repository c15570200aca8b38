// The unit of the negative and projection sizes on screen: inches, as the
// records keep them, or centimetres with TORVELA_UNITS=cm.
#pragma once

// True when TORVELA_UNITS is "cm" (any case).
bool sizes_in_cm();
// A size in inches as the screen shows it, and a size typed back in inches.
double size_shown(double inches);
double size_taken(double typed);
// The help section of a size dialog: the inch one, or its centimetre twin.
const char* size_help(const char* inch_section, const char* cm_section);
// The unit's word on the main form's size rows: "inches" or "cm".
const char* size_unit();
