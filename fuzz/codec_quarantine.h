#pragma once
// For the targets whose inputs go through the codec libraries.  The
// address checker keeps freed memory out of use for a while, to catch a
// read of it, and by default keeps 256 MB so.  The libraries allocate and
// free megabytes an input (decoder tables, grown by realloc, which under
// the checker always moves; a damaged header's thousands of small
// records), so every input ran on fresh pages, and the kernel's page
// faults and the recycling of the kept memory took a third of the run.
// 4 MB still catch a use of memory soon after its free, which is where our
// side of the libraries could go wrong (a frame or packet used after it
// was given back); the libraries' own reads are not checked.  Include this
// in one file of the target.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }
