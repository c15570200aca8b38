// The filter pack fields of a .COS record.
#include "records.h"

#include "module/module.h"
#include "records/recfile.h"
#include "state.h"

namespace slidexp {

static_assert(COS_RECORD == TESTPRINT_BYTES + 24);

void encode_pack(unsigned char* out) {
    put_f32(out + 0, old_filter.yel);
    put_f32(out + 4, old_filter.cya);
    put_f32(out + 8, old_filter.mag);
    put_f32(out + 12, old_filter.red);
    put_f32(out + 16, old_filter.gre);
    put_f32(out + 20, old_filter.blu);
}

// Filter values index the factor tables, so only whole numbers 0..99 may come in.
static float filter_value(const unsigned char* p) { return get_filter(p, 99.0f); }

void decode_pack(const unsigned char* in) {
    old_filter.yel = filter_value(in + 0);
    old_filter.cya = filter_value(in + 4);
    old_filter.mag = filter_value(in + 8);
    old_filter.red = filter_value(in + 12);
    old_filter.gre = filter_value(in + 16);
    old_filter.blu = filter_value(in + 20);
}

}  // namespace slidexp
