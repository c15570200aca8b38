/*
 * Converts sizes between the inches the records keep and the unit on screen, reading the
 * environment anew on each call: 8 inches shows as 20.32 cm, and 20.32 typed returns 8.
 */
#include "module/units.h"

#include <strings.h>

#include <cstdlib>

namespace {
constexpr double CM_PER_INCH = 2.54;  // exact, by definition of the inch
}

bool sizes_in_cm() {
    const char* v = std::getenv("TORVELA_UNITS");
    return v && strcasecmp(v, "cm") == 0;
}

double size_shown(double inches) { return sizes_in_cm() ? inches * CM_PER_INCH : inches; }

double size_taken(double typed) { return sizes_in_cm() ? typed / CM_PER_INCH : typed; }

const char* size_help(const char* inch_section, const char* cm_section) {
    return sizes_in_cm() ? cm_section : inch_section;
}

const char* size_unit() { return sizes_in_cm() ? "cm" : "inches"; }
