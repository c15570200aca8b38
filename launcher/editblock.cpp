// Editor commands on words, lines and marked blocks of whole lines.
#include <cstddef>
#include <cstring>
#include <new>

#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace tvl2 {

namespace {

bool block_complete() { return blkbeg > 0 && blkend >= blkbeg && blkend <= lines; }

// Removes n whole lines at p; the buffer's end fills with blank lines.
void remove_lines(char* p, int n) {
    std::size_t len = static_cast<std::size_t>(n) * wwd;
    std::memmove(p, p + len, static_cast<std::size_t>(endptr - p) - len);
    std::memset(endptr - len, ' ', len);
}

}  // namespace

void delete_word(int x, int y) {
    char* line = line_at(y);
    int end = x;
    if (line[x] == ' ') {
        while (end < wwd && line[end] == ' ') ++end;
    } else {
        while (end < wwd && line[end] != ' ') ++end;
        while (end < wwd && line[end] == ' ') ++end;
    }
    int n = end - x;
    std::memmove(line + x, line + end, static_cast<std::size_t>(wwd - end));
    std::memset(line + wwd - n, ' ', static_cast<std::size_t>(n));
}

void delete_line(int y) {
    char* line = line_at(y);
    if (line < lstptr) remove_lines(line, 1);
}

void mark_begin(int y) {
    blkbeg = line_number(y) + 1;
    if (blkbeg > blkend) blkend = lines;
}

void mark_end(int y) {
    blkend = line_number(y) + 1;
    if (blkend < blkbeg) blkbeg = 1;
}

void unmark_block() { blkbeg = blkend = 0; }

void delete_block() {
    if (!block_complete()) {
        con_putc(7);
        return;
    }
    remove_lines(topptr + static_cast<std::ptrdiff_t>(blkbeg - 1) * wwd, blkend - blkbeg + 1);
    blkbeg = blkend = 0;
    display_text();
}

// Copies (moving 0) or moves the block to stand before the cursor's line.
void mvblock(int y, int moving) {
    if (!block_complete()) {
        con_putc(7);
        return;
    }
    int here = line_number(y) + 1;
    if (here >= blkbeg && here <= blkend) {
        error_message("Can't move/copy a block into itself");
        return;
    }
    int n = blkend - blkbeg + 1;
    std::size_t len = static_cast<std::size_t>(n) * wwd;
    char* copy = new (std::nothrow) char[len];
    if (!copy) return;
    std::memcpy(copy, topptr + static_cast<std::ptrdiff_t>(blkbeg - 1) * wwd, len);
    int target = here - 1;
    if (moving) {
        if (here > blkend) target -= n;
        do_display_text = 0;
        delete_block();
        do_display_text = 1;
    }
    // A copy goes in only where the lines it pushes down all stay in the
    // buffer; refused, it says so as a refused Enter does.
    if (room_for_lines(target, n)) {
        char* at = topptr + static_cast<std::ptrdiff_t>(target) * wwd;
        std::memmove(at + len, at, static_cast<std::size_t>(endptr - at) - len);
        std::memcpy(at, copy, len);
    } else {
        error_message(end_of_buffer);
    }
    delete[] copy;
    blkbeg = blkend = 0;
}

void copy_block(int y) { mvblock(y, 0); }

void move_block(int y) { mvblock(y, 1); }

}  // namespace tvl2
