// The next frame's identifier.
#include "module/next_id.h"

#include <cstdio>
#include <cstring>
#include <string>

// Counts the digits at the end up by one and keeps leading zeros: "A099" gives "A100", "A999"
// gives "A1000". Without such digits, or when the result does not fit, it returns false and leaves
// out untouched.
bool next_identifier(const char* id, int width, char* out, std::size_t out_size) {
    std::string s = id ? id : "";
    std::size_t end = s.size(), start = end;
    while (start > 0 && s[start - 1] >= '0' && s[start - 1] <= '9') --start;
    if (start == end) return false;
    std::size_t k = end;
    bool carry = true;
    while (carry && k > start) {
        --k;
        if (s[k] == '9') {
            s[k] = '0';
        } else {
            ++s[k];
            carry = false;
        }
    }
    if (carry) s.insert(start, 1, '1');  // all nines: the number grows by a digit
    // The second test keeps a byte for the NUL.
    if (static_cast<int>(s.size()) > width || s.size() >= out_size) return false;
    (void)std::snprintf(out, out_size, "%s", s.c_str());
    return true;
}
