// The colour modules' exposure factors: how much a change of one colour of
// the filter pack lengthens or shortens the exposure time.
#pragma once

// Per colour, the factor of a change of 5 x (n + 1) units, n = 0..19.
extern const float yellow_factor[20];
extern const float cyan_factor[20];
extern const float magenta_factor[20];
extern const float red_factor[20];
extern const float green_factor[20];
extern const float blue_factor[20];

// Multiplies (more filtration) or divides (less) *time by the factor of the
// change of one colour from old_value to new_value. A change of less than 5
// units, or one of 105 and more, has no factor and leaves *time as it is.
void filter_step(double* time, const float* factor, float old_value, float new_value);
// As filter_step, and a change of 100 units or more is taken in pieces: the
// factor of 100, then the factor of the rest (110 units of yellow: 1.33 x 1.1).
void filter_step_long(double* time, const float* factor, float old_value, float new_value);

// True when a moved time still lies on the time scale (2 s up to below 520 s).
bool time_on_scale(double time);
