// The exposure scales and the dial arithmetic on them.
#include "darkroom/exposure.h"

#include <cmath>

const float bwet[BWET_N] = {
    2,   2.1, 2.2,  2.3,   2.4,  2.55, 2.65, 2.8,  2.95,  3.05, 3.2,  3.35, 3.5,  3.7,   3.85, 4.05,
    4.2, 4.4, 4.6,  4.85,  5.1,  5.3,  5.6,  5.8,  6,     6.3,  6.6,  7,    7.25, 7.7,   8,    8.3,
    8.7, 9.1, 9.5,  10,    10.4, 10.9, 11.5, 11.9, 12.5,  13,   13.6, 14.3, 15,   15.75, 16.3, 17,
    18,  19,  19.8, 20.75, 21.5, 22.8, 23.8, 25,   26.25, 27.5, 29,   30.5, 32,   33.5,  35,   37,
    39,  41,  43,   45,    47.5, 50,   52.5, 55.5, 58,    62,   65,   68,   72.5, 75.5,  80,   85,
    90,  94,  100,  105,   110,  115,  122,  129,  135,   142,  150,  158,  167,  175,   185,  197,
    208, 219, 230,  242,   255,  270,  285,  305,  320,   340,  360,  385,  410,  440,   470,  520};

// These are distances in bwet positions, not times or f-numbers, and opening_table uses only their
// differences. About 15 positions double a time: 10 s is entry 35 and 19.8 s is entry 50.
const float bwfs[BWFS_N] = {0, 15, 30.5, 46, 61, 76.5, 91.5, 108};

const float bwmag[BWMAG_N] = {2,     2.19,  2.38, 2.63,  2.75,  3,  3.25, 3.5, 3.75,  4,     4.25, 4.69,
                              5,     5.38,  5.81, 6.13,  6.5,   7,  7.5,  8,   8.63,  9.25,  9.88, 10.38,
                              11,    11.75, 12.5, 13.25, 14.25, 15, 16,   17,  18,    19,    20,   21.4,
                              22.75, 24,    25.5, 27,    29,    31, 33,   35,  37.25, 39.75, 42,   45,
                              47.5,  50,    54,   57,    60,    63, 67,   70};

const float bwspeed[BWSPEED_N] = {800,  700,  630, 570,  500, 440, 400, 350,  320,  280, 250, 220, 200,
                                  175,  158,  140, 128,  110, 100, 90,  79,   72,   63,  56,  50,  45,
                                  39.5, 35.5, 32,  28.5, 25,  22,  20,  17.5, 15.8, 14,  12.5};

// Neighbouring entries must differ, or this divides by zero. On bwet, 2.05 s lies halfway between
// entries 0 and 1 and gives 0.5.
static float between(const float* s, int j, double v) {
    return static_cast<float>(j + (v - s[j]) / (s[j + 1] - s[j]));
}

bool locate_up(const float* s, int last, double v, float* pos) {
    if (!std::isfinite(v) || v < s[0]) return false;
    // Starting at 1 keeps i - 1 valid and puts a value equal to s[0] at position 0. An exact hit
    // ends its interval: 10 s stops at i = 35 and gives 34 + 1 = 35.
    for (int i = 1; i <= last; ++i)
        if (s[i] >= v) {
            *pos = between(s, i - 1, v);
            return true;
        }
    return false;
}

bool locate_strict(const float* s, int n, double v, float* pos) {
    if (!std::isfinite(v) || v < s[0]) return false;
    // An exact hit starts its interval here: 10 s stops at i = 36 and gives 35 + 0. The last entry
    // has nothing above it, so it is refused.
    for (int i = 1; i < n; ++i)
        if (s[i] > v) {
            *pos = between(s, i - 1, v);
            return true;
        }
    return false;
}

bool locate_down(const float* s, int n, double v, float* pos) {
    if (!std::isfinite(v) || v > s[0]) return false;
    for (int i = 1; i < n; ++i)
        if (s[i] <= v) {
            // Both differences are turned round to stay positive on a falling scale. Speed 420
            // lies between 440 (entry 5) and 400 (entry 6) and gives 5.5.
            int j = i - 1;
            *pos = static_cast<float>(j + (s[j] - v) / (s[j] - s[j + 1]));
            return true;
        }
    return false;
}

double read_back(const float* s, int n, float pos) {
    // Written as a negation so that a NaN position also ends here and never reaches the cast to
    // int.
    if (!(pos > 0)) return s[0];
    // Returning here keeps s[k + 1] inside the scale.
    if (pos >= n - 1) return s[n - 1];
    int k = static_cast<int>(pos);
    return (double(s[k + 1]) - s[k]) * (double(pos) - k) + s[k];
}

bool opening_table(double time, int fs, float table[8]) {
    for (int r = 0; r < 8; ++r) table[r] = 0;
    float time_dis;
    if (fs < 0 || fs >= BWFS_N || !locate_strict(bwet, BWET_N, time, &time_dis)) return false;
    for (int r = 0; r < 8; ++r) {
        float cal_dis;
        float cal_time = 0;
        if (r == fs) {
            cal_dis = time_dis;
            // The given opening keeps its time as entered, without a round trip through the scale.
            cal_time = static_cast<float>(time);
        } else if (r < fs) {
            // With 10 s at opening 1, opening 0 lies at 35 - 15 = 20, which reads 5.1 s.
            cal_dis = static_cast<float>(time_dis - (double(bwfs[fs]) - bwfs[r]));
            if (cal_dis >= 0) cal_time = static_cast<float>(read_back(bwet, BWET_N, cal_dis));
        } else {
            // In the same example opening 2 lies at 35 + 15.5 = 50.5, midway between 19.8 and
            // 20.75 s. The range tests must come before read_back, which would otherwise turn a
            // position off the scale into an end value.
            cal_dis = static_cast<float>((double(bwfs[r]) - bwfs[fs]) + time_dis);
            if (cal_dis <= BWET_N - 1) cal_time = static_cast<float>(read_back(bwet, BWET_N, cal_dis));
        }
        if (cal_dis >= 0 && cal_dis <= BWET_N - 1) table[r] = cal_time;
    }
    return true;
}

// Moves the time's position by the ratio times the distance between the old
// and the new position on the other scale; the time is located with the
// entries up to position last.
static int move_time(double* time, int last, float old_dis, float new_dis) {
    float time_dis;
    if (!locate_up(bwet, last, *time, &time_dis)) return 1;
    // Going from magnification 2 to 2.19 is one position, so 10 s moves from 35 to 37.54 and
    // becomes about 11.22 s.
    time_dis = static_cast<float>(time_dis + SCALE_RATIO * (double(new_dis) - old_dis));
    if (time_dis < 0 || time_dis > TIME_MOVE_LAST) return 1;
    *time = read_back(bwet, BWET_N, time_dis);
    return 0;
}

int move_time_by_mag(double* time, double mag_old, double mag_new) {
    // Zero lies below the time scale and would be refused, so it is let through first, before the
    // magnifications are checked.
    if (*time == 0) return 0;
    float mag_dis, mag_new_dis;
    if (!locate_up(bwmag, BWMAG_N - 1, mag_old, &mag_dis) ||
        !locate_up(bwmag, BWMAG_N - 1, mag_new, &mag_new_dis))
        return 1;
    return move_time(time, TIME_MOVE_LAST, mag_dis, mag_new_dis);
}

int move_time_by_speed(double* time, double speed_old, double speed_new) {
    if (*time == 0) return 0;
    float speed_dis, speed_new_dis;
    if (!locate_down(bwspeed, BWSPEED_N, speed_old, &speed_dis) ||
        !locate_down(bwspeed, BWSPEED_N, speed_new, &speed_new_dis))
        return 1;
    // The starting time may lie anywhere up to the last entry here, while the moved one must still
    // end within 0..110. Slower paper has a higher position and so lengthens the time.
    return move_time(time, BWET_N - 1, speed_dis, speed_new_dis);
}
