// The record files of the printing modules: the common 76 bytes of every
// record, reading a record back by its identifier (F5) and saving the working
// record (F6).
#include <cstring>

#include "entry.h"
#include "ibmpc.h"
#include "modform.h"
#include "module.h"
#include "recfile.h"
#include "twindow.h"

static_assert(sizeof mod.path_name == REC_PATH_SIZE && sizeof mod.file_name == REC_FILE_SIZE &&
              sizeof mod.ret_neg_iden == REC_ID_BYTES && sizeof mod.total_file_name == REC_TOTAL_SIZE);

constexpr int MAX_RECORD = 512;  // larger than any module's record

void encode_testprint(const testprint& d, unsigned char out[TESTPRINT_BYTES]) {
    put_text(out + 0, 30, d.neg_iden);
    put_text(out + 30, 12, d.date);
    put_f64(out + 42, d.time);
    put_i16(out + 50, d.fs);
    put_f64(out + 52, d.ns);
    put_f64(out + 60, d.ps);
    put_f64(out + 68, d.mag);
}

void decode_testprint(const unsigned char in[TESTPRINT_BYTES], testprint& d) {
    get_text(d.neg_iden, 30, in + 0);
    get_text(d.date, 12, in + 30);
    d.time = finite_or_zero(get_f64(in + 42));
    int fs = get_i16(in + 50);
    d.fs = static_cast<short>(fs >= 0 && fs <= 7 ? fs : 0);
    d.ns = finite_or_zero(get_f64(in + 52));
    d.ps = finite_or_zero(get_f64(in + 60));
    d.mag = finite_or_zero(get_f64(in + 68));
}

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
    show_text(mod.wnd_main, d.neg_iden, sizeof d.neg_iden);
    clear_value(ROW_TIME, 6);
    wprintf(mod.wnd_main, "%3.2f", d.time);
    clear_value(ROW_FSTOP, 6);
    wprintf(mod.wnd_main, "%s", stop[d.fs]);
    clear_value(ROW_NS, 6);
    wprintf(mod.wnd_main, "%3.2f", d.ns);
    clear_value(ROW_PS, 6);
    wprintf(mod.wnd_main, "%3.2f", d.ps);
    clear_value(ROW_MAG, 6);
    wprintf(mod.wnd_main, "%3.2f", d.mag);
    if (mod.desc->show_rest) mod.desc->show_rest();
}

static int file_entry(bool reading) {
    return file_dialog(reading, mod.path_name, mod.file_name, reading ? mod.ret_neg_iden : nullptr,
                       msk_path_name, msk_file_name, msk_id, module_mono(), tvl_error, &mod.wnd_entry);
}

void read_file() {
    const ModuleDesc& desc = *mod.desc;
    dialog_keys(2, false);
    int key = file_entry(true);
    if (key != F2) {
        total_name(mod.total_file_name, mod.path_name, mod.file_name, desc.ext);
        unsigned char rec[MAX_RECORD];
        int err = read_record_file(mod.total_file_name, mod.ret_neg_iden, rec, desc.record_size);
        if (err) {
            tvl_error(err);
        } else {
            decode_testprint(rec, *desc.record);
            desc.decode_rest(rec + TESTPRINT_BYTES);
            show_record();
            module_times();
        }
    }
    dialog_keys(3, false);
    mod.c = key == F2 ? F5 : key;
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
    int key = file_entry(false);
    if (key != F2) {
        total_name(mod.total_file_name, mod.path_name, mod.file_name, desc.ext);
        unsigned char rec[MAX_RECORD];
        encode_testprint(*desc.record, rec);
        desc.encode_rest(rec + TESTPRINT_BYTES);
        char id[REC_ID_BYTES];
        get_text(id, REC_ID_BYTES, rec);
        int err = save_record_file(mod.total_file_name, id, rec, desc.record_size, module_mono());
        if (err) tvl_error(err);
    }
    dialog_keys(3, false);
    mod.c = key == F2 ? F6 : key;
}
