// Record files of the black-and-white module: reading a negative back by its
// identifier (F5) and saving the working record (F6) in .BWN files.
#include <cstring>

#include "bwnrecord.h"
#include "grayexp.h"
#include "ibmpc.h"
#include "recfile.h"
#include "twindow.h"

namespace grayexp {

static_assert(sizeof(path_name) == REC_PATH_SIZE && sizeof(file_name) == REC_FILE_SIZE &&
              sizeof(ret_neg_iden) == REC_ID_BYTES && sizeof(total_file_name) == REC_TOTAL_SIZE);

void encode_bwn(const bwdata& d, unsigned char out[BWN_RECORD]) {
    put_text(out + 0, 30, d.neg_iden);
    put_text(out + 30, 12, d.date);
    put_f64(out + 42, d.time);
    put_i16(out + 50, d.fs);
    put_f64(out + 52, d.ns);
    put_f64(out + 60, d.ps);
    put_f64(out + 68, d.mag);
    put_text(out + 76, 71, d.paper_name);
    put_text(out + 147, 40, d.contrast_name);
    put_i16(out + 187, d.speed);
}

void decode_bwn(const unsigned char in[BWN_RECORD], bwdata& d) {
    get_text(d.neg_iden, 30, in + 0);
    get_text(d.date, 12, in + 30);
    d.time = finite_or_zero(get_f64(in + 42));
    int fs = get_i16(in + 50);
    d.fs = static_cast<short>(fs >= 0 && fs <= 7 ? fs : 0);
    d.ns = finite_or_zero(get_f64(in + 52));
    d.ps = finite_or_zero(get_f64(in + 60));
    d.mag = finite_or_zero(get_f64(in + 68));
    get_text(d.paper_name, 71, in + 76);
    get_text(d.contrast_name, 40, in + 147);
    d.speed = static_cast<short>(get_i16(in + 187));
}

static void file_keys(int istate) {
    for (int k = 3; k <= 6; ++k) function_key(istate, k, nullptr);
}

// Overwrites the old value at column 27 of row with blanks and leaves the
// cursor there for the new one.
static void clear_value(WINDOW* wnd_main, int row, int blanks) {
    wcursor(wnd_main, 27, row);
    wprintf(wnd_main, "%*s", blanks, "");
    wcursor(wnd_main, 27, row);
}

// Numbers get the six blanks the dialogs give them: fewer would leave the
// tail of a longer old value behind the new one.
static void show_record(WINDOW* wnd_main) {
    clear_value(wnd_main, 2, 13);
    show_text(wnd_main, data.date, sizeof data.date);
    clear_value(wnd_main, 4, 20);
    show_text(wnd_main, data.neg_iden, sizeof data.neg_iden);
    clear_value(wnd_main, 6, 6);
    wprintf(wnd_main, "%3.2f", data.time);
    clear_value(wnd_main, 8, 6);
    wprintf(wnd_main, "%s", stop[data.fs]);
    clear_value(wnd_main, 10, 6);
    wprintf(wnd_main, "%3.2f", data.ns);
    clear_value(wnd_main, 12, 6);
    wprintf(wnd_main, "%3.2f", data.ps);
    clear_value(wnd_main, 14, 6);
    wprintf(wnd_main, "%3.2f", data.mag);
    // The paper line shows the name without its bracketed part.
    clear_value(wnd_main, 16, 70);
    int n = 0;
    while (n < static_cast<int>(sizeof data.paper_name) && data.paper_name[n] &&
           !(n > 0 && data.paper_name[n] == '('))
        ++n;
    show_text(wnd_main, data.paper_name, n);
    clear_value(wnd_main, 18, 40);
    show_text(wnd_main, data.contrast_name, sizeof data.contrast_name);
}

void read_file(WINDOW* wnd_main) {
    file_keys(2);
    int key = file_dialog(true, path_name, file_name, ret_neg_iden, msk_path_name, msk_file_name, msk_id,
                          graphdriver == 7, tvl_error, &wnd_entry);
    if (key != F2) {
        total_name(total_file_name, path_name, file_name, ".BWN");
        unsigned char rec[BWN_RECORD];
        int err = read_record_file(total_file_name, ret_neg_iden, rec, BWN_RECORD);
        if (err) {
            tvl_error(err);
        } else {
            decode_bwn(rec, data);
            show_record(wnd_main);
            bw_time();
        }
    }
    file_keys(3);
    c = key == F2 ? F5 : key;
}

void save_file() {
    if (data.neg_iden[0] == '\0' || data.time == 0) {
        tvl_error(3);
        return;
    }
    file_keys(2);
    int key = file_dialog(false, path_name, file_name, nullptr, msk_path_name, msk_file_name, msk_id,
                          graphdriver == 7, tvl_error, &wnd_entry);
    if (key != F2) {
        total_name(total_file_name, path_name, file_name, ".BWN");
        unsigned char rec[BWN_RECORD];
        encode_bwn(data, rec);
        char id[REC_ID_BYTES];
        get_text(id, REC_ID_BYTES, rec);
        int err = save_record_file(total_file_name, id, rec, BWN_RECORD, graphdriver == 7);
        if (err) tvl_error(err);
    }
    file_keys(3);
    c = key == F2 ? F6 : key;
}

}  // namespace grayexp
