// The enlarger lamp and the safelight for the programs: the back end's
// switching under the screen layer's names.
#pragma once
#include <cstddef>

enum : int { LAMP_CHANNEL = 0, SAFELIGHT_CHANNEL = 1 };

// See be_lamp_open and the rest in port/backend.h.
bool lamp_open(int channel, char* why, std::size_t size);
void lamp_set(int channel, bool on);
void lamp_expose(int channel, long long ms);
bool lamp_on(int channel);
bool lamp_ok(int channel);
