// The identifier of the next frame of a roll: the last one's trailing number
// one up ("R26-07" gives "R26-08", "ROLL 9" gives "ROLL 10").
#pragma once
#include <cstddef>

// The next identifier after id into out (out_size bytes): its trailing
// number one up, keeping its zero padding and width where the padding
// allows ("099" gives "100", "99" gives "100"). False, out untouched, when id
// ends in no digit or the next one would be longer than width characters.
bool next_identifier(const char* id, int width, char* out, std::size_t out_size);
