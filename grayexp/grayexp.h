// GRAYEXP, the black-and-white enlarger exposure calculator: its record and
// the module-wide state that its parts share.
#pragma once
#include <cstdio>

struct WINDOW;
struct FIELD;

namespace grayexp {

struct bwdata {
    char neg_iden[30];
    char date[12];
    double time;
    short fs;  // lens opening index 0..7 (16-bit on disk)
    double ns;
    double ps;
    double mag;
    char paper_name[71];
    char contrast_name[40];
    short speed;  // 16-bit on disk
};

constexpr int BWN_RECORD = 189;  // bytes of one record in a .BWN file

extern bwdata data;
extern const char* stop[8];
extern float table_time[8];
extern double mag_new, new_ns, new_ps;
extern int fs_entered;
extern int speed_new;
extern int paper_number, contrast_number;
extern int batch, last_batch;
extern char paper_name[50][71];
extern int num_of_papers;
extern char contrast_name[10][40];
extern int paper_speed[10];
extern char exp_time[10], neg_size[10], proj_size[10], mag_factor[10];
extern char ret_neg_iden[30];
extern char msk_id[21];
extern char msk_time[7];
extern char msk_path_name[31];
extern char msk_file_name[9];
extern char path_name[51], file_name[9], total_file_name[70];
extern FILE* datafile;
extern FILE* parfile;
extern char buffer[80];
extern char sys_date[12];
extern int pointer;
extern int c;
extern int i, j;
extern FIELD* fld;
extern WINDOW* wnd_ET;
extern WINDOW* wnd_entry;
extern int graphdriver, graphmode;

int main();

// Command handlers.
void entry_id(WINDOW* wnd_main);
void entry_time(WINDOW* wnd_main);
void get_fstop(WINDOW* wnd_main);
void entry_neg_size(WINDOW* wnd_main);
void entry_proj_size(WINDOW* wnd_main);
void entry_mag(WINDOW* wnd_main);
void get_paper(WINDOW* wnd_main);
void print_values();
void blank_screen(WINDOW* wnd_main);
void read_file(WINDOW* wnd_main);
void save_file();

// Exposure calculations.
void bw_time();
int bw_mag(WINDOW* wnd_main);
void bw_paper_speed(WINDOW* wnd_main);

// The module's services.
void date_time();
void tvl_error(int error_number);
void function_key(int istate, int ikey, const char* cname);

}  // namespace grayexp
