// The timer's ticks through the sound card (ALSA), played by a thread of
// their own so that no sound can delay the program or the lamp; the
// terminal's bell where there is no playback device or TORVELA_SOUND says so.
#pragma once

// What plays the ticks: TORVELA_SOUND=alsa, bell or off; unset: ALSA when a
// playback device opens, the bell otherwise.
enum class SoundOut { Alsa, Bell, Off };
// Decides (opening the device at the first call); later calls answer the same.
SoundOut sound_out();
// Queues a sound for the thread (kind: see be_tick); never blocks on the device.
void sound_play(int kind);
// Stops the thread and closes the device (at exit, before an exec).
void sound_close();

// The sounds' samples at rate per second, mono 16-bit: a short click, a
// higher tone, a long tone. For the tests of their shape.
int sound_samples(int kind, int rate, short* out, int max);
