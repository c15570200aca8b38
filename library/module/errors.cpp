// The module error table and its window.
#include "module/errors.h"

#include "window/ibmpc.h"
#include "window/services.h"

// Uses the error number as an index into two parallel tables, one of messages and one of help
// topics, and leaves the window itself to error_window, whose result goes straight back to the
// caller.
int module_error(int n, const char* ownhelp, bool mono, const char* detail) {
    static const char* const messages[9] = {
        "Exposure Time Entry Not Within Usable Range. [ENTER] to Try Again.",
        "Printer Not Ready. [ENTER] to Try Again.",
        "Exposure Time or Negative I.D. Missing. [ENTER] to Go Back.",
        "Can Not Open or Create Data File. [ENTER] to Go Back.",
        "Can Not Find Requested Record. [ENTER] to Go Back.",
        "No File Name Entry. [ENTER] to Go Back.",
        "No Negative I.D. Entry. [ENTER] to Go Back.",
        "Entry Resulted in an Unusable Magnification. [ENTER] to Go Back.",
        "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.",
    };
    static const char* const topics[9] = {"err1    ", "err2    ", "err3    ", "err4    ", "err5    ",
                                          "err6    ", "err7    ", "err8    ", "err9    "};
    if (n < 1 || n > 9) return 0;
    // Errors count from 1 and the tables from 0, so error 6 takes messages[5] and "err6    ". Only
    // error 2 names F2 as a second closing key; the others pass 0.
    return error_window(messages[n - 1], topics[n - 1], 17, true, ENTER, "bwerr.hlp", ownhelp, mono,
                        n == 2 ? F2 : 0, detail);
}
