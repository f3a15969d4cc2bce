#pragma once

// Shared by the stand-in panel libraries: fills their slot in the panel
// notebook with a minimal page, reaching the program's exported builder.
void outside_fill_page(const char* slot_id, const char* heading, const char* text);
