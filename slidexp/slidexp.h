// SLIDEXP, the color slide exposure calculator with its filter pack: its
// records and the module-wide state that its parts share.
#pragma once
#include <cstdio>

struct WINDOW;
struct FIELD;

namespace slidexp {

struct csdata {
    char neg_iden[30];
    char date[12];
    double time;
    short fs;  // 16-bit on disk
    double ns;
    double ps;
    double mag;
};

struct FILTER {
    float yel, cya, mag, red, gre, blu;
};

constexpr int COS_RECORD = 100;  // 76 bytes of csdata, 24 of FILTER

extern csdata data;
extern const char* stop[8];
extern float table_time[8];
extern double mag_new, new_ns, new_ps;
extern int fs_entered;
extern char exp_time[10], neg_size[10], proj_size[10], mag_factor[10];
extern char ret_neg_iden[30];
extern char msk_id[21];
extern char msk_time[7];
extern char msk_path_name[31];
extern char msk_file_name[9];
extern char path_name[51], file_name[9], total_file_name[70];
extern FILE* datafile;
extern char buffer[80];
extern char sys_date[12];
extern int pointer;
extern int c;
extern int i, j;
extern FIELD* fld;
extern WINDOW* wnd_ET;
extern WINDOW* wnd_entry;
extern int graphdriver, graphmode;
extern WINDOW* wnd_MAIN;
extern WINDOW* wnd_filter;
extern FILTER old_filter, new_filter;
extern char yel[3], cya[3], mag[3], red[3], gre[3], blu[3];
extern char msk_filter[3];
extern WINDOW *wnd_F1, *wnd_F2, *wnd_F3, *wnd_F4, *wnd_F5, *wnd_F6;

int main();

// Command handlers.
void entry_id();
void entry_time();
void get_fstop();
void entry_negsize();
void entry_projsize();
void entry_mag();
void entry_filter();
void print_values();
void blank_screen();
void retrieve_record();
void save_record();

// Exposure and filter calculations.
void cs_time();
int cs_mag();
int cs_filter();  // 1 when error 9 was shown and nothing changed

// The module's services.
void date_time();
void tvl_error(int error_number);
void function_key_on(int key, const char* name);
void function_key_off(int key);

}  // namespace slidexp
