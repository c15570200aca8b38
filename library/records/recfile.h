// Record files of the printing modules: fixed-size little-endian records with
// no header, found again by the identifier in their first 30 bytes, and the
// read and save operations that every printing module runs on them. No screen
// code: the dialogs around them are the module core's (module/file_dialog.h).
#pragma once
#include <cstdio>

// Sizes of the file dialog's buffers in every printing module.
constexpr int REC_ID_BYTES = 30;    // identifier field at the start of every record
constexpr int REC_PATH_SIZE = 51;   // path_name
constexpr int REC_FILE_SIZE = 9;    // file_name
constexpr int REC_TOTAL_SIZE = 70;  // total_file_name

// Field codecs. Text fields: written up to their NUL with zeros behind it, or
// over the whole field when the text is as long (a text read from another
// program's record without a NUL is written back as it was); read up to the
// first NUL or the field's end, into width + 1 bytes with a NUL behind.
void put_i16(unsigned char* p, int v);
int get_i16(const unsigned char* p);
void put_f64(unsigned char* p, double v);
double get_f64(const unsigned char* p);
void put_f32(unsigned char* p, float v);
float get_f32(const unsigned char* p);
void put_text(unsigned char* p, int width, const char* s);
void get_text(char* s, int width, const unsigned char* p);
// A number from a file that is not finite counts as 0, "not entered".
double finite_or_zero(double v);
// A filter value of a record, a whole number from 0 to max: a fraction
// written by another program is rounded, and -0 or a value outside the range
// (or not finite) reads as 0.
float get_filter(const unsigned char* p, float max);

// Byte position of the first record whose identifier, taken as text up to its
// first NUL, equals id exactly; -1 when a piece shorter than the identifier
// (or the end of the file) comes first. The stream is left at that position.
long find_record(FILE* fp, const char* id, int recsize);
// The same search on a descriptor, reading block_records whole records at a
// time from the start with no seek between them (the offset of fd is not
// used or moved).
long search_records(int fd, const char* id, int recsize, int block_records);
// Records per block of the search: whole records in about REC_BLOCK_BYTES.
constexpr int REC_BLOCK_BYTES = 256 * 1024;
int search_block_records(int recsize);

// Record files are locked while they are searched and written: a shared lock
// for a read, an exclusive one for a save, so that two instances on one file
// lose nothing. A lock not granted within this time gives error 4.
constexpr int REC_LOCK_WAIT_MS = 5000;
// Writes one record at pos and flushes it; false when any of it failed.
bool write_record_at(FILE* fp, long pos, const unsigned char* rec, int recsize);
// Appends one record after the last whole one: a trailing piece left by some
// other program is padded with zeros to a whole record first, so the new
// record stays on the record grid. On any failure the file is cut back to
// its old length and false is returned.
bool append_record(FILE* fp, const unsigned char* rec, int recsize);

// Reads the first record with identifier id from the file into rec. Returns 0
// when found, or the error to show: 4 the file cannot be opened, is no plain
// file or stays locked by a save, 5 no whole record with that identifier.
int read_record_file(const char* total_file_name, const char* id, unsigned char* rec, int recsize);
// Reads record number index (from 0) into rec under a shared lock: 0, 4 when
// the file cannot be opened, is no plain file or stays locked, 5 when the file
// holds no whole record there.
int read_record_at(const char* total_file_name, long index, unsigned char* rec, int recsize);
// Hands every whole record of a file to visit in file order, reading whole
// records in blocks under a shared lock, until visit answers false. The file
// is named by its DOS name (dos_name) or by a host path. Returns 0, or 4 when
// the file cannot be opened, is no plain file or stays locked; *tail gets the
// bytes after the last whole record.
int each_record(const char* name, bool dos_name, int recsize,
                bool (*visit)(const unsigned char* rec, long index, void* ctx), void* ctx, long* tail);
// A record file held open for reading records by their number, a few at a
// time, each read under a shared lock of its own: the record list reads its
// pages so while it is shown, without keeping others' saves waiting.
struct RecordReader {
    int fd = -1;
    int recsize = 0;
};
// Opens the file by its DOS name: 0, or 4 when it cannot be opened, is no
// plain file or stays locked by a save.
int open_record_reader(const char* total_file_name, int recsize, RecordReader* r);
// Whole records in the file now (it may grow or shrink while it is open).
long reader_count(const RecordReader& r);
// Reads up to n whole records from record number first into out (n * recsize
// bytes): the number read, 0 past the end, -1 when the lock was not granted.
long reader_read(const RecordReader& r, long first, long n, unsigned char* out);
void close_record_reader(RecordReader* r);

// save_record_file with the duplicate question asked by replace(ctx) (true:
// replace) instead of the menu. No lock is held while it runs; after a yes
// the file is searched again, so the record that carries the identifier then
// is replaced (or the record appended when none does any more).
int save_record_file_with(const char* total_file_name, const char* id, const unsigned char* rec, int recsize,
                          bool (*replace)(void* ctx), void* ctx);
// What the last save_record_file_with call did when it answered 0: the
// record appended or replaced (none when the user kept the duplicate), its
// number from 0 and the whole records of the file after it.
enum SaveKind { SAVE_NONE, SAVE_APPENDED, SAVE_REPLACED };
struct SaveNote {
    SaveKind kind = SAVE_NONE;
    long index = 0, count = 0;
};
extern SaveNote last_save;
