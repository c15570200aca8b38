// The record files of the printing modules: the common 76 bytes of every
// record, reading a record back by its identifier (F5) and saving the working
// record (F6).
#include "module/files.h"

#include <cstdio>
#include <cstring>

#include "module/file_dialog.h"
#include "module/find.h"
#include "module/form.h"
#include "module/last_file.h"
#include "module/logbook.h"
#include "module/module.h"
#include "module/services.h"
#include "module/status.h"
#include "module/units.h"
#include "records/recfile.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

static_assert(sizeof mod.path_name == REC_PATH_SIZE && sizeof mod.file_name == REC_FILE_SIZE &&
              sizeof mod.ret_neg_iden == REC_ID_BYTES && sizeof mod.total_file_name == REC_TOTAL_SIZE);

constexpr int MAX_RECORD = 512;  // larger than any module's record

void clear_value(int row, int blanks) {
    wcursor(mod.wnd_main, VALUE_COL, row);
    wprintf(mod.wnd_main, "%*s", blanks, "");
    wcursor(mod.wnd_main, VALUE_COL, row);
}

// Numbers get the six blanks the dialogs give them: fewer would leave the
// tail of a longer old value behind the new one.
static void show_record() {
    const testprint& d = *mod.desc->record;
    clear_value(ROW_DATE, 13);
    show_text(mod.wnd_main, d.date, sizeof d.date);
    clear_value(ROW_ID, 20);
    show_text(mod.wnd_main, d.neg_iden, REC_ID_BYTES - 1);  // the room before the times' box
    clear_value(ROW_TIME, 6);
    wprintf(mod.wnd_main, "%3.2f", d.time);
    clear_value(ROW_FSTOP, 6);
    wprintf(mod.wnd_main, "%s", stop[d.fs]);
    clear_value(ROW_NS, 6);
    wprintf(mod.wnd_main, "%3.2f", size_shown(d.ns));
    clear_value(ROW_PS, 6);
    wprintf(mod.wnd_main, "%3.2f", size_shown(d.ps));
    clear_value(ROW_MAG, 6);
    wprintf(mod.wnd_main, "%3.2f", d.mag);
    if (mod.desc->show_rest) mod.desc->show_rest();
}

static int file_entry(bool reading) {
    return file_dialog(reading, mod.path_name, mod.file_name, reading ? mod.ret_neg_iden : nullptr,
                       msk_path_name, msk_file_name, msk_id, module_mono(), tvl_error, &mod.wnd_entry,
                       find_dialog_key);
}

void read_file() {
    const ModuleDesc& desc = *mod.desc;
    dialog_keys(2, false);
    find_keys(true, true);
    int key = file_entry(true);
    find_keys(false, true);
    if (key != F2) {
        total_name(mod.total_file_name, mod.path_name, mod.file_name, desc.ext);
        unsigned char rec[MAX_RECORD];
        // A record picked from the list is read by its place, not its identifier.
        int err = list_pick >= 0
                      ? read_record_at(mod.total_file_name, list_pick, rec, desc.record_size)
                      : read_record_file(mod.total_file_name, mod.ret_neg_iden, rec, desc.record_size);
        if (list_pick >= 0) key = ENTER;
        if (err) {
            tvl_error(err);
        } else {
            remember_file();
            keep_last(desc.ext);
            log_file_used(mod.total_file_name);
            log_note_clear();
            decode_testprint(rec, *desc.record);
            desc.decode_rest(rec + TESTPRINT_BYTES);
            show_record();
            module_times();
        }
    }
    dialog_keys(3, false);
    mod.c = key == F2 ? F5 : key;
}

// "Saved R26-01 in ROLL26.BWN (record 12 of 12)", or "Replaced ...".
static void say_saved(const char* id) {
    if (last_save.kind == SAVE_NONE) return;  // the duplicate was kept
    char line[160];
    (void)std::snprintf(line, sizeof line, "%s %.30s in %s (record %ld of %ld)",
                        last_save.kind == SAVE_REPLACED ? "Replaced" : "Saved", id, mod.total_file_name,
                        last_save.index + 1, last_save.count);
    module_status(line);
}

void save_file() {
    const ModuleDesc& desc = *mod.desc;
    // An identifier of blanks only counts as none, as the read dialog counts
    // it: a record saved under it could never be read back.
    if (spaces(desc.record->neg_iden) || desc.record->time == 0) {
        tvl_error(3);
        return;
    }
    dialog_keys(2, false);
    find_keys(true, false);
    int key = file_entry(false);
    find_keys(false, false);
    if (key != F2) {
        total_name(mod.total_file_name, mod.path_name, mod.file_name, desc.ext);
        unsigned char rec[MAX_RECORD];
        encode_testprint(*desc.record, rec);
        desc.encode_rest(rec + TESTPRINT_BYTES);
        char id[REC_ID_BYTES + 1];
        get_text(id, REC_ID_BYTES, rec);
        int err = save_record_file(mod.total_file_name, id, rec, desc.record_size, module_mono());
        if (err) {
            tvl_error(err);
        } else {
            remember_file();
            if (last_save.kind != SAVE_NONE) (void)std::snprintf(last_id, sizeof last_id, "%s", id);
            keep_last(desc.ext);
            say_saved(id);
            log_file_used(mod.total_file_name);
            log_saved(rec, desc.record_size);
        }
    }
    dialog_keys(3, false);
    mod.c = key == F2 ? F6 : key;
}
