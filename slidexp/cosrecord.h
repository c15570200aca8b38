// The byte layout of a .COS record, field by field.
#pragma once
#include "slidexp.h"

namespace slidexp {
// The 100 bytes of d and its filter pack f as stored.
void encode_cos(const csdata& d, const FILTER& f, unsigned char out[COS_RECORD]);
// A stored record as the module can use it: as for .BWN records, and a filter
// value that is not a finite number from 0 to 99 becomes 0 (no filter).
void decode_cos(const unsigned char in[COS_RECORD], csdata& d, FILTER& f);
}  // namespace slidexp
