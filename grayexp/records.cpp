// The paper fields of a .BWN record and their rows after a read.
#include "records.h"

#include "module/file_dialog.h"
#include "module/files.h"
#include "module/form.h"
#include "module/module.h"
#include "records/recfile.h"
#include "state.h"

namespace grayexp {

static_assert(BWN_RECORD == TESTPRINT_BYTES + 113);

void encode_paper(unsigned char* out) {
    put_text(out + 0, 71, data.paper_name);
    put_text(out + 71, 40, data.contrast_name);
    put_i16(out + 111, data.speed);
}

void decode_paper(const unsigned char* in) {
    get_text(data.paper_name, 71, in + 0);
    get_text(data.contrast_name, 40, in + 71);
    data.speed = static_cast<short>(get_i16(in + 111));
}

void show_paper() {
    // The paper line shows the name without its bracketed part.
    clear_value(ROW_LAST, 70);
    int n = 0;
    while (n < 70 && data.paper_name[n] && !(n > 0 && data.paper_name[n] == '(')) ++n;
    show_text(mod.wnd_main, data.paper_name, n);
    clear_value(ROW_LAST + 2, 40);
    show_text(mod.wnd_main, data.contrast_name, sizeof data.contrast_name);
}

}  // namespace grayexp
