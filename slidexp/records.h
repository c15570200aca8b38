// The .COS record of SLIDEXP past its common fields: the filter pack at bytes
// 76 to 99, six single-precision values.
#pragma once

namespace slidexp {

// Bytes 76..99 of a record from old_filter.
void encode_pack(unsigned char* out);
// Bytes 76..99 of a stored record into old_filter; a value that is not a
// finite number from 0 to 99 becomes 0 (no filter).
void decode_pack(const unsigned char* in);

}  // namespace slidexp
