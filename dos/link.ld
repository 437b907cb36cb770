/* MODE13.COM: one segment, loaded by DOS at offset 0x100 of its program
   segment prefix. The image, its bss and the stack lie in the first 64 KiB,
   the larger arrays above it (.far_bss); the heap is the rest of the block,
   above the fast path's storage when the fast path runs, else below it
   (dos/start.S, dos/run.cpp). */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  /* Arrays from 64 KiB on, where the code reaches them through 32-bit
     offsets in unreal mode: the literal procedures' larger ones (the
     gradient's error rows, the sort's scratch), which every run needs, then
     the fast path's tables and buffers, which only the fast path uses and
     only where the program's memory block holds them (chosen by name: one
     renamed falls below 64 KiB and fails the size check at the end). Only
     arrays go here: a variable read by its address alone is reached through
     a 16-bit offset, and lld refuses to link such a variable above 64 KiB.
     Listed before the first 64 KiB's bss, which would take them otherwise. */
  .far_bss 0x10000 (NOLOAD) : {
    __far_bss_start = .;
    *(.bss.*ErrorRowsE .bss.*SortScratchE)
    . = ALIGN(16);
    __far_bss_end = .;
    mode13_fast_storage_begin = .;
    *libmode13_fast.a:*(.bss.*buffers* .bss.*tables* .bss.*_states* .bss.*built*)
    . = ALIGN(16);
    mode13_fast_storage_end = .;
  }
  .bss ALIGN(__image_end, 16) (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
    . += 16384;
    __stack_top = .;
  }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) }
}

/* DOS calls take 16-bit offsets, and DOS's own stack at 0xFFFE must stay
   clear of the bss while it is zeroed. */
ASSERT(__stack_top <= 0xFF00, "MODE13.COM: the image and its stack pass 64 KiB")
