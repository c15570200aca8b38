// The exposure dial of GRAYEXP: the time for every lens opening, and the time
// moved along the scales by a change of magnification or paper speed.
#include "dialogs.h"
#include "exposure.h"
#include "grayexp.h"

namespace grayexp {

void bw_time() { opening_times(wnd_ET, table_time, data.time, data.fs); }

int bw_mag(WINDOW* wnd_main) {
    if (data.time == 0) return 0;
    if (move_time_by_mag(&data.time, data.mag, mag_new) != 0) {
        tvl_error(9);
        return 1;
    }
    rewrite_number(wnd_main, ROW_TIME, data.time);
    return 0;
}

void bw_paper_speed(WINDOW* wnd_main) {
    if (move_time_by_speed(&data.time, data.speed, speed_new) != 0) {
        tvl_error(9);
        return;
    }
    rewrite_number(wnd_main, ROW_TIME, data.time);
}

}  // namespace grayexp
