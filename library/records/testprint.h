// The test print: the first seven fields of every printing module's record,
// and their codec.
#pragma once

// The first seven members of every module's record, in the order of the file.
struct testprint {
    char neg_iden[31];  // identifier, at most 20 characters entered, 30 read; the record's key in its file
    char date[13];      // the record's date, "08 APR 1993"; 12 characters read from another program's record
    double time;        // seconds at lens opening fs; 0 = not entered
    short fs;           // lens opening index 0..7 (16-bit on disk)
    double ns;          // negative size in inches; 0 = not entered
    double ps;          // projection size in inches; 0 = not entered
    double mag;         // magnification ps / ns; 0 = not entered
};
constexpr int TESTPRINT_BYTES = 76;  // bytes 0..75 of every record

// Field by field, little-endian: texts with zeros behind their NUL.
void encode_testprint(const testprint& d, unsigned char out[TESTPRINT_BYTES]);
// Texts end at their field at the latest, a lens opening outside 0..7 becomes
// f 1.4, a number that is not finite becomes 0 (not entered).
void decode_testprint(const unsigned char in[TESTPRINT_BYTES], testprint& d);
