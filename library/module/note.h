// The note of the working negative (the N key of the main form).
#pragma once

// A one-line dialog for the note; Enter keeps it, Esc or F2 leaves it.
void note_dialog();
// The report's note line, only when there is a note.
void report_note();
