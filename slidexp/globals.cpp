// The module-wide state of SLIDEXP, with its start values.
#include "slidexp.h"

namespace slidexp {

csdata data = {};
const char* stop[8] = {"f 1.4", "f 2.8", "f 4.0", "f 5.6", "f 8.0", "f 11.0", "f 16.0", "f 22.0"};
float table_time[8] = {};
double mag_new = 0, new_ns = 0, new_ps = 0;
int fs_entered = 0;
char exp_time[10] = "", neg_size[10] = "", proj_size[10] = "", mag_factor[10] = "";
char ret_neg_iden[30] = "";
char msk_id[21] = "____________________";
char msk_time[7] = "___.__";
char msk_path_name[31] = "______________________________";
char msk_file_name[9] = "________";
char path_name[51] = "", file_name[9] = "", total_file_name[70] = "";
FILE* datafile = nullptr;
char buffer[80] = "";
char sys_date[12] = "";
int pointer = 1;
int c = 0;
int i = 0, j = 0;
FIELD* fld = nullptr;
WINDOW* wnd_ET = nullptr;
WINDOW* wnd_entry = nullptr;
int graphdriver = 0, graphmode = 0;
WINDOW* wnd_MAIN = nullptr;
WINDOW* wnd_filter = nullptr;
FILTER old_filter = {}, new_filter = {};
char yel[3] = "", cya[3] = "", mag[3] = "", red[3] = "", gre[3] = "", blu[3] = "";
char msk_filter[3] = "__";
WINDOW *wnd_F1 = nullptr, *wnd_F2 = nullptr, *wnd_F3 = nullptr, *wnd_F4 = nullptr, *wnd_F5 = nullptr,
       *wnd_F6 = nullptr;

}  // namespace slidexp
