// The six entry dialogs of the main form: identifier, time, lens opening,
// negative and projection size, magnification.
#pragma once

void entry_id();
void entry_time();
void get_fstop();
void entry_neg_size();
void entry_proj_size();
void entry_mag();
