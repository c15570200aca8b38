// The exposure dial of SLIDEXP: the time for every lens opening, the time
// moved by a change of magnification, and by a change of the filter pack.
#include "dialogs.h"
#include "exposure.h"
#include "slidexp.h"

namespace slidexp {

void cs_time() { opening_times(wnd_ET, table_time, data.time, data.fs); }

int cs_mag() {
    if (data.time == 0) return 0;
    if (move_time_by_mag(&data.time, data.mag, mag_new) != 0) {
        tvl_error(9);
        return 1;
    }
    rewrite_number(wnd_MAIN, ROW_TIME, data.time);
    return 0;
}

// Multiplies (more filtration) or divides (less) time by the factor of the
// change of one colour. A change of less than 5 units, or one off the table
// (values outside 0..99 read from a file), has no factor and leaves time as is.
static void filter_step(double* time, const float* factor, float old_value, float new_value) {
    if (new_value == old_value) return;
    double d = new_value > old_value ? double(new_value) - old_value : double(old_value) - new_value;
    if (!(d >= 5 && d < 105)) return;
    int n = static_cast<int>(d) / 5 - 1;
    if (new_value > old_value)
        *time = factor[n] * *time;
    else
        *time = *time / factor[n];
}

int cs_filter() {
    // Exposure factor of a change of 5 x (n + 1) units, per colour.
    static const float yellow_factor[20] = {1.1, 1.1, 1.2,  1.1, 1.2,  1.1, 1.2,  1.1, 1.2,  1.1,
                                     1.2, 1.2, 1.33, 1.2, 1.33, 1.2, 1.33, 1.2, 1.33, 1.33};
    static const float cyan_factor[20] = {1.1,  1.2,  1.32, 1.3,  1.43, 1.4,  1.54, 1.5, 1.65, 1.6,
                                   1.76, 1.92, 2.11, 2.08, 2.29, 2.24, 2.46, 2.4, 2.64, 2.88};
    static const float magenta_factor[20] = {1.2,  1.3,  1.56, 1.5,  1.8,  1.7,  2.04, 1.9,  2.28, 2.1,
                                      2.52, 2.73, 3.28, 3.15, 3.78, 3.57, 4.28, 3.99, 4.79, 5.19};
    static const float red_factor[20] = {1.2,  1.3,  1.56, 1.5, 1.8,  1.7,  2.04, 1.9,  2.28, 2.2,
                                  2.64, 2.86, 3.43, 3.3, 3.96, 3.74, 4.49, 4.18, 5.02, 5.43};
    static const float green_factor[20] = {1.1,  1.2,  1.32, 1.3,  1.43, 1.4,  1.54, 1.5,  1.65, 1.7,
                                    1.87, 2.04, 2.24, 2.21, 2.43, 2.38, 2.62, 2.55, 2.81, 3.06};
    static const float blue_factor[20] = {1.1,  1.3,  1.43, 1.6,  1.76, 2,   2.2,  2.4,  2.64, 2.9,
                                   3.19, 3.77, 4.15, 4.64, 5.1,  5.8, 6.38, 6.96, 7.66, 9.05};
    if (data.time == 0) return 0;  // no time to move
    double time = data.time;
    filter_step(&time, yellow_factor, old_filter.yel, new_filter.yel);
    filter_step(&time, cyan_factor, old_filter.cya, new_filter.cya);
    filter_step(&time, magenta_factor, old_filter.mag, new_filter.mag);
    filter_step(&time, red_factor, old_filter.red, new_filter.red);
    filter_step(&time, green_factor, old_filter.gre, new_filter.gre);
    filter_step(&time, blue_factor, old_filter.blu, new_filter.blu);
    // A time off the time scale could be neither shown per opening nor moved.
    if (!(time >= bwet[0] && time < bwet[BWET_N - 1])) {
        tvl_error(9);
        return 1;
    }
    data.time = time;
    rewrite_number(wnd_MAIN, ROW_TIME, data.time);
    return 0;
}

}  // namespace slidexp
