// The printing-module core: what every printing module (black-and-white,
// colour slide, colour negative) shares. The module-wide state, the main screen and its command loop, the six entry
// dialogs, the record files and the report all live here once; a module
// plugs in with a ModuleDesc that names only its differences.
#pragma once
#include "darkroom/print_program.h"
#include "records/testprint.h"

struct WINDOW;
struct FIELD;

// One field of a module's record after the common 76 bytes, as the record
// list and the CSV export show it.
enum { COLUMN_TEXT, COLUMN_INT16, COLUMN_FILTER };
struct RecordColumn {
    const char* name;  // CSV header, "paper"
    int kind;          // COLUMN_TEXT (width bytes), COLUMN_INT16, COLUMN_FILTER (a float)
    int offset;        // from the start of the record
    int width;         // bytes of a text field
    int list_width;    // characters in a list line, 0: not listed
    char tag;          // a filter value's letter in the list, "Y"
    float max;         // a filter value outside 0..max reads as 0, as F5 reads it
};

// A printing module's differences from the core.
struct ModuleDesc {
    const char* title;          // main window title, " BLACK AND WHITE PRINTING MODULE "
    const char* report_title;   // the report's second line, "BLACK & WHITE PRINTING MODULE"
    const char* help_file;      // the module's own help file, "grayexp.hlp"
    const char* ext;            // data file extension, ".BWN"
    int record_size;            // bytes of one record in the data file
    testprint* record;          // the module's current record (its `data`)
    const char* const* labels;  // form labels from row 2, one every second row
    int label_count;
    const int* fkey_cols;  // columns of the F1..F7 boxes; -1: no such box
    bool restore_cursor;   // exit: the normal cursor before the launcher starts
    bool last_sets_c;      // position 7: the loop puts 7 into c after its handler

    void (*clear)();                  // start-up: the module's own state
    void (*open_windows)();           // start-up, after the times window: its own windows
    void (*close_windows)();          // exit: their shadows
    void (*show_windows)(bool show);  // F4 hides them and shows them again
    void (*last_entry)();             // Enter at position 7
    // The record's bytes after the common 76, to and from the module's state.
    void (*encode_rest)(unsigned char* out);
    void (*decode_rest)(const unsigned char* in);
    void (*show_rest)();        // after a read: the module's own values on screen
    void (*report_values)();    // report lines between the values and the file name
    void (*report_tail)();      // report lines after the times box
    bool (*main_key)(int key);  // a main-screen key of the module's own; true when taken

    // The bytes after the common 76 as the record list and the CSV export show them.
    const RecordColumn* columns;
    int column_count;

    // The print program's view of the module's paper: the chosen paper's
    // dry-down percentage (-1: none given), the form's paper speed (0: none)
    // and the paper's grades; null in a module without papers.
    int (*dry_down)();
    int (*paper_speed)();
    // The chosen paper's grades for the program's steps: their number (at
    // most max), 0 when none is chosen.
    int (*paper_grades)(ProgramGrade* out, int max);
};

// The module-wide state every printing module has. One per program: only one
// module runs in a process. Each field says who writes it; the start-up is
// module_setup and module_main, the handlers are the command handlers below.
struct ModuleState {
    const ModuleDesc* desc;  // the running module; module_setup
    float table_time[8];     // time per lens opening, 0 where none; module_times
    double mag_new;          // magnification being entered, the time moves to it; entry_mag, entry_*_size
    double new_ns, new_ps;   // sizes being entered; entry_neg_size, entry_proj_size
    int fs_entered;          // set once a lens opening was chosen (get_fstop, a read): times are shown
    // Numeric entry buffers of the time, size and magnification dialogs; their handlers.
    char exp_time[10], neg_size[10], proj_size[10], mag_factor[10];
    char ret_neg_iden[30];     // identifier being entered or looked up; entry_id, the read dialog
    char path_name[51];        // data file path of the last file dialog, "\" closed; file_dialog
    char file_name[9];         // data file name of the last file dialog; file_dialog
    char total_file_name[70];  // path, name and extension together; read_file, save_file
    char sys_date[12];         // today; module_main at start-up
    int pointer;               // marker position 1..7; the command loop
    int c;                     // the last key; the command loop and handlers, never left at F2
    WINDOW* wnd_main;          // the main form; module_main
    WINDOW* wnd_ET;            // the exposure times window; module_main
    WINDOW* wnd_entry;         // the dialog a handler has open, or null; that handler
    WINDOW* fkey[10];          // the F1..F10 boxes, null where none; function_key
    int graphdriver;           // display adapter, 7 = monochrome; module_main
    int increment;  // the stop increment of F7 and + / -, an index of stop_increments; the strip window
    // The negative's print program for this session; the program window and
    // the strip's program key. Its seconds follow the form's time.
    PrintProgram program;
};
extern ModuleState mod;

// The lens openings by index, and the masks of the core's fields.
extern const char* const stop[8];
extern const char msk_id[21];         // 20 placeholders
extern const char msk_time[7];        // "___.__"
extern const char msk_path_name[31];  // 30 placeholders
extern const char msk_file_name[9];   // 8 placeholders

// The core's state emptied and bound to the module (the first step of
// module_main; tests that drive one part of a module start with it).
void module_setup(const ModuleDesc& desc);
// Runs the module: start-up, the command loop until F2, then the launcher.
// Returns only when the launcher cannot be started.
int module_main(const ModuleDesc& desc);

bool module_mono();  // the monochrome adapter: dialogs keep the default colours
