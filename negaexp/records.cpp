// The filter pack fields of a .CNG record.
#include "records.h"

#include "module/module.h"
#include "records/recfile.h"
#include "state.h"

namespace negaexp {

static_assert(CNG_RECORD == TESTPRINT_BYTES + 12);

void encode_pack(unsigned char* out) {
    put_f32(out + 0, old_filter.yel);
    put_f32(out + 4, old_filter.mag);
    put_f32(out + 8, old_filter.cya);
}

// Filter values index the factor tables, so only whole numbers 0..FILTER_MAX may come in.
static float filter_value(const unsigned char* p) { return get_filter(p, static_cast<float>(FILTER_MAX)); }

void decode_pack(const unsigned char* in) {
    old_filter.yel = filter_value(in + 0);
    old_filter.mag = filter_value(in + 4);
    old_filter.cya = filter_value(in + 8);
}

}  // namespace negaexp
