// The lamp calls pass straight to the linked back end.
#include "window/lamp.h"

#include "port/backend.h"

// Forwards each lamp call unchanged to the back end. Channels travel as plain ints, so the build
// stops if the two sets of channel numbers ever differ.
static_assert(static_cast<int>(LAMP_CHANNEL) == static_cast<int>(LAMP) &&
              static_cast<int>(SAFELIGHT_CHANNEL) == static_cast<int>(SAFELIGHT));

bool lamp_open(int channel, char* why, std::size_t size) { return be_lamp_open(channel, why, size); }
void lamp_set(int channel, bool on) { be_lamp_set(channel, on); }
void lamp_expose(int channel, long long ms) { be_lamp_expose(channel, ms); }
bool lamp_on(int channel) { return be_lamp_on(channel); }
bool lamp_ok(int channel) { return be_lamp_ok(channel); }
