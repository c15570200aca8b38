// Record files of the color slide module: reading a slide back by its
// identifier (F5) and saving the working record with its filter pack (F6) in
// .COS files.
#include "cosrecord.h"
#include "ibmpc.h"
#include "recfile.h"
#include "slidexp.h"
#include "twindow.h"

namespace slidexp {

static_assert(sizeof(path_name) == REC_PATH_SIZE && sizeof(file_name) == REC_FILE_SIZE &&
              sizeof(ret_neg_iden) == REC_ID_BYTES && sizeof(total_file_name) == REC_TOTAL_SIZE);

static void put_filter(unsigned char* p, const FILTER& f) {
    put_f32(p + 0, f.yel);
    put_f32(p + 4, f.cya);
    put_f32(p + 8, f.mag);
    put_f32(p + 12, f.red);
    put_f32(p + 16, f.gre);
    put_f32(p + 20, f.blu);
}

// Filter values index the factor tables, so only 0..99 may come in.
static float filter_value(const unsigned char* p) {
    float v = get_f32(p);
    return v >= 0.0f && v <= 99.0f ? v : 0.0f;
}

void encode_cos(const csdata& d, const FILTER& f, unsigned char out[COS_RECORD]) {
    put_text(out + 0, 30, d.neg_iden);
    put_text(out + 30, 12, d.date);
    put_f64(out + 42, d.time);
    put_i16(out + 50, d.fs);
    put_f64(out + 52, d.ns);
    put_f64(out + 60, d.ps);
    put_f64(out + 68, d.mag);
    put_filter(out + 76, f);
}

void decode_cos(const unsigned char in[COS_RECORD], csdata& d, FILTER& f) {
    get_text(d.neg_iden, 30, in + 0);
    get_text(d.date, 12, in + 30);
    d.time = finite_or_zero(get_f64(in + 42));
    int fs = get_i16(in + 50);
    d.fs = static_cast<short>(fs >= 0 && fs <= 7 ? fs : 0);
    d.ns = finite_or_zero(get_f64(in + 52));
    d.ps = finite_or_zero(get_f64(in + 60));
    d.mag = finite_or_zero(get_f64(in + 68));
    f.yel = filter_value(in + 76);
    f.cya = filter_value(in + 80);
    f.mag = filter_value(in + 84);
    f.red = filter_value(in + 88);
    f.gre = filter_value(in + 92);
    f.blu = filter_value(in + 96);
}

static void file_keys(bool show) {
    WINDOW* keys[] = {wnd_F3, wnd_F4, wnd_F5, wnd_F6};
    for (WINDOW* w : keys) {
        if (!w) continue;  // a null window would stand for the top one
        if (show)
            display_window(w);
        else
            hide_window(w);
    }
}

static void clear_value(int row, int blanks) {
    wcursor(wnd_MAIN, 27, row);
    wprintf(wnd_MAIN, "%*s", blanks, "");
    wcursor(wnd_MAIN, 27, row);
}

// Numbers get the six blanks the dialogs give them: fewer would leave the
// tail of a longer old value behind the new one.
static void show_record() {
    clear_value(2, 13);
    show_text(wnd_MAIN, data.date, sizeof data.date);
    clear_value(4, 20);
    show_text(wnd_MAIN, data.neg_iden, sizeof data.neg_iden);
    clear_value(6, 6);
    wprintf(wnd_MAIN, "%3.2f", data.time);
    clear_value(8, 6);
    wprintf(wnd_MAIN, "%s", stop[data.fs]);
    clear_value(10, 6);
    wprintf(wnd_MAIN, "%3.2f", data.ns);
    clear_value(12, 6);
    wprintf(wnd_MAIN, "%3.2f", data.ps);
    clear_value(14, 6);
    wprintf(wnd_MAIN, "%3.2f", data.mag);

    struct {
        float v;
        int x, y;
    } pack[] = {
        {old_filter.mag, 12, 0}, {old_filter.cya, 12, 1}, {old_filter.yel, 12, 2},
        {old_filter.red, 32, 0}, {old_filter.gre, 32, 1}, {old_filter.blu, 32, 2},
    };
    for (const auto& p : pack) {
        wcursor(wnd_filter, p.x, p.y);
        wprintf(wnd_filter, "%2.0f", static_cast<double>(p.v));
    }
}

void retrieve_record() {
    file_keys(false);
    int key = file_dialog(true, path_name, file_name, ret_neg_iden, msk_path_name, msk_file_name, msk_id,
                          graphdriver == 7, tvl_error, &wnd_entry);
    if (key != F2) {
        total_name(total_file_name, path_name, file_name, ".COS");
        unsigned char rec[COS_RECORD];
        int err = read_record_file(total_file_name, ret_neg_iden, rec, COS_RECORD);
        if (err) {
            tvl_error(err);
        } else {
            decode_cos(rec, data, old_filter);
            show_record();
            cs_time();
        }
    }
    file_keys(true);
    c = key == F2 ? F5 : key;
}

void save_record() {
    if (data.neg_iden[0] == '\0' || data.time == 0) {
        tvl_error(3);
        return;
    }
    file_keys(false);
    int key = file_dialog(false, path_name, file_name, nullptr, msk_path_name, msk_file_name, msk_id,
                          graphdriver == 7, tvl_error, &wnd_entry);
    if (key != F2) {
        total_name(total_file_name, path_name, file_name, ".COS");
        unsigned char rec[COS_RECORD];
        encode_cos(data, old_filter, rec);
        char id[REC_ID_BYTES];
        get_text(id, REC_ID_BYTES, rec);
        int err = save_record_file(total_file_name, id, rec, COS_RECORD, graphdriver == 7);
        if (err) tvl_error(err);
    }
    file_keys(true);
    c = key == F2 ? F6 : key;
}

}  // namespace slidexp
