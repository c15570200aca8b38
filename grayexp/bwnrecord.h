// The byte layout of a .BWN record, field by field.
#pragma once
#include "grayexp.h"

namespace grayexp {
// The 189 bytes of d as stored: texts with zeros behind their NUL.
void encode_bwn(const bwdata& d, unsigned char out[BWN_RECORD]);
// A stored record as the module can use it: texts end at their field at the
// latest, a lens opening outside 0..7 becomes f 1.4 (index 0), a number that
// is not finite becomes 0 (not entered).
void decode_bwn(const unsigned char in[BWN_RECORD], bwdata& d);
}  // namespace grayexp
