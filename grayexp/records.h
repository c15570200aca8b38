// The .BWN record of GRAYEXP past its common fields: the paper, the grade
// and the speed at bytes 76 to 188.
#pragma once

namespace grayexp {

// Bytes 76..188 of a record from data.
void encode_paper(unsigned char* out);
// Bytes 76..188 of a stored record into data: texts end at their field.
void decode_paper(const unsigned char* in);
// After a read: the paper (without its bracketed part) and the grade on the form.
void show_paper();

}  // namespace grayexp
