// The core's state: one per program, with the names every module shares.
#include "module/module.h"

#include "darkroom/stops.h"

ModuleState mod = {};

const char* const stop[8] = {"f 1.4", "f 2.8", "f 4.0", "f 5.6", "f 8.0", "f 11.0", "f 16.0", "f 22.0"};
const char msk_id[21] = "____________________";
const char msk_time[7] = "___.__";
const char msk_path_name[31] = "______________________________";
const char msk_file_name[9] = "________";

// Everything starts afresh: a module run in-process more than once (the
// fuzzers) begins as a new process would.
void module_setup(const ModuleDesc& desc) {
    mod = ModuleState{};
    mod.desc = &desc;
    mod.increment = DEFAULT_INCREMENT;
    *desc.record = testprint{};
    if (desc.clear) desc.clear();
}

bool module_mono() { return mod.graphdriver == 7; }
