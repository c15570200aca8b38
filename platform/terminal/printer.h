// The printer of the terminal back end: a byte stream sent unchanged to a
// device, a command's input or a file, chosen by TORVELA_PRINTER.
#pragma once
#include <cstddef>
#include <string>

enum class PrinterKind { Device, Pipe, File };

struct PrinterTarget {
    PrinterKind kind;
    std::string where;  // device or file path, or the command (without '|')
};

// Where output goes: setting is TORVELA_PRINTER (null or empty: not set);
// without it the spooler's default printer when there is one, else the file
// "TVL2.PRN" in the working directory.
PrinterTarget printer_target(const char* setting, bool spooler_has_default);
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

// The printer in use; chosen from the environment on first use unless set here.
void printer_use(const PrinterTarget& t);
// PC status byte: 0x90 when ready, anything else when not.
int printer_port_status();
void printer_port_write(const void* bytes, std::size_t n);
// Ends the current job: a command's input is closed (and the command waited
// for), a file or device closed. The next write starts a new job.
void printer_port_close();
