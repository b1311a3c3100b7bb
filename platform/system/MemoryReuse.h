#pragma once

// Has the C library keep freed memory for the next allocations instead of handing it back
// to the system at once. Every snapshot decodes a frame-sized picture and every cut dialog
// paints into a new window-sized buffer; where first touching a page is costly (in a
// virtual machine, tens of microseconds a page), faulting those pages in afresh each time
// is most of a snapshot's time. Call once, first thing in main().
void ReuseFreedMemory();
