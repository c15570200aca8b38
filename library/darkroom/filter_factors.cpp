// The exposure factor tables of the colour modules and their use.
#include "darkroom/filter_factors.h"

#include "darkroom/exposure.h"

// The factors do not rise evenly with the change: for yellow, 15 units give 1.2 but 20 units give
// 1.1. They are therefore looked up by step, never interpolated.
const float yellow_factor[20] = {1.1, 1.1, 1.2,  1.1, 1.2,  1.1, 1.2,  1.1, 1.2,  1.1,
                                 1.2, 1.2, 1.33, 1.2, 1.33, 1.2, 1.33, 1.2, 1.33, 1.33};
const float cyan_factor[20] = {1.1,  1.2,  1.32, 1.3,  1.43, 1.4,  1.54, 1.5, 1.65, 1.6,
                               1.76, 1.92, 2.11, 2.08, 2.29, 2.24, 2.46, 2.4, 2.64, 2.88};
const float magenta_factor[20] = {1.2,  1.3,  1.56, 1.5,  1.8,  1.7,  2.04, 1.9,  2.28, 2.1,
                                  2.52, 2.73, 3.28, 3.15, 3.78, 3.57, 4.28, 3.99, 4.79, 5.19};
const float red_factor[20] = {1.2,  1.3,  1.56, 1.5, 1.8,  1.7,  2.04, 1.9,  2.28, 2.2,
                              2.64, 2.86, 3.43, 3.3, 3.96, 3.74, 4.49, 4.18, 5.02, 5.43};
const float green_factor[20] = {1.1,  1.2,  1.32, 1.3,  1.43, 1.4,  1.54, 1.5,  1.65, 1.7,
                                1.87, 2.04, 2.24, 2.21, 2.43, 2.38, 2.62, 2.55, 2.81, 3.06};
const float blue_factor[20] = {1.1,  1.3,  1.43, 1.6,  1.76, 2,   2.2,  2.4,  2.64, 2.9,
                               3.19, 3.77, 4.15, 4.64, 5.1,  5.8, 6.38, 6.96, 7.66, 9.05};

// One factor applied for a change of d units: none below 5 or from 105 on.
static void apply(double* time, const float* factor, double d, bool more) {
    // These limits keep n within 0..19, and the negated form also turns away NaN.
    if (!(d >= 5 && d < 105)) return;
    // The cast and the integer division drop whatever exceeds a full step of 5, so a change of 12
    // units counts as 10 and takes entry 1.
    int n = static_cast<int>(d) / 5 - 1;
    if (more)
        *time = factor[n] * *time;
    else
        *time = *time / factor[n];
}

void filter_step(double* time, const float* factor, float old_value, float new_value) {
    if (new_value == old_value) return;
    bool more = new_value > old_value;
    // The size of the change is always passed as positive and the direction separately, so undoing
    // a change divides by the factor it multiplied with.
    apply(time, factor, more ? double(new_value) - old_value : double(old_value) - new_value, more);
}

void filter_step_long(double* time, const float* factor, float old_value, float new_value) {
    if (new_value == old_value) return;
    bool more = new_value > old_value;
    double d = more ? double(new_value) - old_value : double(old_value) - new_value;
    // A remainder below 5 adds nothing: a change of 103 units gets the factor of 100 alone.
    if (d >= 100) {
        apply(time, factor, 100, more);
        d -= 100;
    }
    apply(time, factor, d, more);
}

// The upper end is excluded, as in locate_strict, so a time accepted here can also be located by
// that function on bwet.
bool time_on_scale(double time) { return time >= bwet[0] && time < bwet[BWET_N - 1]; }
