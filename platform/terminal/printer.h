// The printer of the terminal back end: chosen by TORVELA_PRINTER, a byte
// stream sent unchanged to a device, a command's input or a file, or, for
// the spooler's default printer, the same report as UTF-8 text.
#pragma once
#include <cstddef>
#include <string>

#include "port/backend.h"

enum class PrinterKind {
    Device,   // code page 437 bytes to a device path
    Pipe,     // code page 437 bytes to a shell command's input
    File,     // code page 437 bytes appended to a file
    Spooler,  // UTF-8 text to the spooler's command (its text filter prints it)
};

struct PrinterTarget {
    PrinterKind kind;
    std::string where;  // device or file path, or the command (without '|')
};

// Where output goes: setting is TORVELA_PRINTER (null or empty: not set);
// without it the spooler's default printer when there is one, else the file
// "TVL2.PRN" in the working directory.
PrinterTarget printer_target(const char* setting, bool spooler_default);
// Whether the system spooler names a default destination (lpstat -d); never
// waits more than a few seconds.
bool spooler_has_default();

// The PC status byte for a Linux LPGETSTATUS answer (the parallel port's
// status lines; USB printers answer in the same bits).
int pc_printer_status(int lp_status);
// The PC status byte for a device whose LPGETSTATUS call failed with err: a
// device without that call (a serial line, /dev/null) is ready; a printer
// that cannot answer it (EIO, ENODEV: hung or gone) is not.
int pc_status_without_answer(int err);

// Code page 437 report bytes as the text that a spooler's text filter
// prints: UTF-8 glyphs, carriage return, line feed and form feed kept as
// controls. A line feed right after a form feed is held back (in lf_held)
// until more follows: at the end of a job it would start an empty page.
struct SpoolerText {
    bool after_ff = false;
    bool lf_held = false;
};
void spooler_text(const char* bytes, std::size_t n, SpoolerText& state, std::string& out);

// Whether /bin/sh can start command: false only when its program (the first
// word after variable settings) is a plain name that the shell does not know
// or a path that cannot be run, or when there is no program at all.
bool shell_can_start(const std::string& cmd);

// While the printer waits (for a device, a command, the spooler), fd is
// watched too: when it becomes readable, on_ready is called (it may end the
// program), and the wait goes on.
void printer_watch(int fd, void (*on_ready)());

// Every job, from its first byte to its end, takes at most this long; what
// does not get through by then is dropped.
constexpr int PRINTER_JOB_BOUND_MS = 8000;

// The printer in use; chosen from the environment on first use unless set here.
void printer_use(const PrinterTarget& t);
// PC status byte: 0x90 when ready, anything else when not (a command that
// cannot be started, a device or pipe with no room, an earlier job's command
// still running).
int printer_port_status();
void printer_port_write(const void* bytes, std::size_t n);
// Ends the current job: a command's input is closed (and the command waited
// for, within the job's bound), a file or device closed. The next write
// starts a new job.
void printer_port_close();
// Ends the current job at once, waiting for nothing (the program is ending).
void printer_port_abandon();
// Ends the current job as printer_port_close does and tells how it went:
// where it went (the spooler's request ID, the command, the file's or
// device's path), or that it failed and the first line of why: the
// spooler's or command's first line of error output when it ended with a
// non-zero status, the system's reason when a write or the open failed.
// PRINT_NOTHING when no job was under way since the last call.
PrintOutcome printer_port_done();

// The printer file is opened so that nobody else's link is followed: a
// symbolic link is used only when the user or root owns it, a new file is
// made with O_EXCL. -1 with errno (ELOOP for a link of another user).
int open_printer_file(const char* path);
