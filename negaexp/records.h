// The .CNG record of NEGAEXP past its common fields: yellow, magenta and cyan
// at bytes 76, 80 and 84, single precision.
#pragma once

namespace negaexp {

// Bytes 76..87 of a record from old_filter.
void encode_pack(unsigned char* out);
// Bytes 76..87 of a stored record into old_filter; a value that is not a
// finite number from 0 to 199 becomes 0 (no filter).
void decode_pack(const unsigned char* in);

}  // namespace negaexp
