// The common 76 bytes of every printing module's record, field by field.
#include "records/testprint.h"

#include "records/recfile.h"

void encode_testprint(const testprint& d, unsigned char out[TESTPRINT_BYTES]) {
    put_text(out + 0, 30, d.neg_iden);
    put_text(out + 30, 12, d.date);
    put_f64(out + 42, d.time);
    // Packed without padding: fs fills bytes 50 and 51, so ns starts at 52.
    put_i16(out + 50, d.fs);
    put_f64(out + 52, d.ns);
    put_f64(out + 60, d.ps);
    put_f64(out + 68, d.mag);
}

void decode_testprint(const unsigned char in[TESTPRINT_BYTES], testprint& d) {
    // The closing NUL lands in neg_iden[30], the array's last byte.
    get_text(d.neg_iden, 30, in + 0);
    get_text(d.date, 12, in + 30);
    d.time = finite_or_zero(get_f64(in + 42));
    int fs = get_i16(in + 50);
    // A stored 8 or -1 becomes 0.
    d.fs = static_cast<short>(fs >= 0 && fs <= 7 ? fs : 0);
    d.ns = finite_or_zero(get_f64(in + 52));
    d.ps = finite_or_zero(get_f64(in + 60));
    // Taken as stored, not recomputed from ps / ns.
    d.mag = finite_or_zero(get_f64(in + 68));
}
