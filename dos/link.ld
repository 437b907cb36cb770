/* MODE13.COM: one segment, loaded by DOS at offset 0x100 of its program
   segment prefix. The stack ends the image; the heap is the rest of the
   program's memory block, above it (dos/start.S). */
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
  .bss (NOLOAD) : {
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
