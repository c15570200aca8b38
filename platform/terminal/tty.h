// The controlling terminal: raw mode and the screen modes the programs need,
// undone on every way out; signals turned into bytes on a self-pipe.
#pragma once
#include <cstddef>

// Opens the terminal (false if there is none). Does not change it yet.
bool tty_open();
// Raw mode, alternate screen, autowrap off, cursor-key mode and, with mouse, the
// mouse modes. shapes: the terminal takes DECSCUSR cursor shapes. shifts: the
// frames may shift the line drawing set in, so the restore shifts it out.
void tty_setup(bool mouse, bool shapes, bool shifts = false);
// tty_setup again with the same choices (after a stop or a failed exec).
void tty_resume();
// Undoes tty_setup: cursor shown and shaped normally, attributes reset, mouse
// off, autowrap on, alternate screen left, termios restored. Async-signal-safe
// and harmless when nothing is set up.
void tty_restore();
// The same, with bytes written just before the restore (and the screen modes
// before them, if they still wait), in one write.
void tty_restore_after(const char* bytes, std::size_t n);

// For a program change in the darkroom palette: bytes written, then the
// terminal's own modes back (termios, mouse and line drawing off) but the
// alternate screen, its colours and the hidden cursor kept, so that nothing
// but the dark screen shows until the next program paints its own.
void tty_hand_over_after(const char* bytes, std::size_t n);

int tty_fd();
// Writes everything unless the terminal has gone. The screen modes of
// tty_setup wait for the first write (n may be 0) and go out with it: each
// write to a pseudo-terminal wakes its reader.
void tty_write(const char* bytes, std::size_t n);
// Columns and rows now; 0 when unknown.
void tty_size(int* cols, int* rows);

// Every signal that would end the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1 ...), SIGWINCH, SIGTSTP and SIGCONT become bytes on a self-pipe
// (read end: signal_fd()); crash signals restore the terminal and take their
// default action.
void install_signal_handlers();
// True for a signal the program ends on, with status 128 + signal.
bool signal_ends(int sig);
int signal_fd();
// A terminating signal ends the program in its handler, with the terminal
// restored, wherever the program is (a blocking open, a lock wait), except
// while defer_ends is set: then it waits on the self-pipe for the signal loop.
// True when one is waiting there.
bool tty_defer_ends(bool defer);
// The next signal that arrived, or 0.
int take_signal();
// Stops the process as SIGTSTP would: the terminal restored before, set up
// again after (the caller repaints; the SIGCONT that woke it is not reported).
void suspend_self();
