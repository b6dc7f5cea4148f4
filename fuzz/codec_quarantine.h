#pragma once
// For the targets whose inputs go through the codec libraries.  The
// address checker keeps freed memory out of use for a while, to catch a
// read of it, and by default keeps 256 MB so.  The libraries allocate and
// free megabytes an input (decoder tables, grown by realloc, which under
// the checker always moves), so every input ran on fresh pages, and the
// kernel's page faults took a quarter of the run.  16 MB still holds
// everything an input frees, so a use after free within an input is
// caught as before.  Include this in one file of the target.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
