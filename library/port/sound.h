// The timer's sounds, as the screen layer asks a back end to play them.
#pragma once

// A click each second, a higher tone for the last seconds, a long tone at the end.
// TICK_READY plays nothing: the sound card is opened now, not at the first tick.
enum : int { TICK_READY = -1, TICK_CLICK = 0, TICK_HIGH = 1, TICK_END = 2 };
