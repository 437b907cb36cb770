// Start-up of a .COM program: DOS enters at CS:0100 with CS = DS = ES = SS =
// the program segment prefix. Before any compiled code runs:
//   - check for a 386 (8086 code up to that point), a 387, and real mode
//     (a virtual 8086 monitor such as EMM386 cannot give unreal mode);
//   - check that the memory block holds the image, its stack and the
//     arrays above 64 KiB that every run needs (dos/link.ld);
//   - clear the bss, move to the stack at its end (ESP's high word 0);
//   - unreal mode: a trip into protected mode loads DS, ES, FS, GS and SS
//     with 4 GiB limits; back in real mode they get the program's segment
//     again, and the limits stay. The compiled code's flat 32-bit offsets
//     then reach video memory at 0xA0000 and the heap above 64 KiB;
//   - clear the arrays above 64 KiB;
//   - the 387 to double precision (53-bit), so that double arithmetic is
//     rounded as everywhere else the program runs;
//   - run the static constructors, then dos_main(command tail, heap begin,
//     heap end), and end with its result as the exit status.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // An 8086 keeps flags bits 12..15 set; a 286 in real mode keeps
        // them clear.
        pushf
        pop     %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lno_386
        or      $0xF000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0xF000, %ax
        jz      .Lno_386

        smsw    %ax
        test    $1, %al
        jnz     .Lv86

        fninit
        movw    $0x5A5A, .Lscratch
        fnstsw  .Lscratch
        cmpb    $0, .Lscratch
        jne     .Lno_387

        // The heap begins past the arrays above 64 KiB, or past the stack in
        // a program that has none.
        movl    $__far_bss_end, %edx
        cmp     $__far_bss_start, %edx
        jne     1f
        movl    $__stack_top, %edx
1:      mov     %edx, .Lheap_begin

        // The paragraph past the memory block is at PSP offset 2.
        movzwl  0x0002, %eax
        movw    %cs, %bx
        movzwl  %bx, %ebx
        sub     %ebx, %eax
        jbe     .Lno_memory
        shl     $4, %eax
        cmp     %edx, %eax
        jb      .Lno_memory
        mov     %eax, .Lheap_end

        mov     $__bss_start, %di
        mov     $__stack_top, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        movl    $__stack_top, %esp

        // The GDT's linear address: the segment base plus its offset.
        shl     $4, %ebx
        add     $.Lgdt, %ebx
        movl    %ebx, .Lgdtr + 2
        cli
        lgdtl   .Lgdtr
        mov     %cr0, %eax
        or      $1, %al
        mov     %eax, %cr0
        jmp     .Lprotected
.Lprotected:
        mov     $8, %bx
        mov     %bx, %ds
        mov     %bx, %es
        mov     %bx, %fs
        mov     %bx, %gs
        mov     %bx, %ss
        and     $0xFE, %al
        mov     %eax, %cr0
        jmp     .Lreal
.Lreal:
        mov     %cs, %bx
        mov     %bx, %ds
        mov     %bx, %es
        mov     %bx, %ss
        xor     %bx, %bx
        mov     %bx, %fs
        mov     %bx, %gs
        sti

        // Beyond a 16-bit DI: through EDI, as unreal mode allows now.
        movl    $__far_bss_start, %edi
        movl    $__far_bss_end, %ecx
        sub     %edi, %ecx
        xor     %al, %al
        rep stosb %al, %es:(%edi)

        fninit
        fldcw   .Lcontrol_word

        mov     $__init_array_start, %esi
.Lconstructors:
        cmp     $__init_array_end, %esi
        jae     .Lmain
        calll   *(%esi)
        add     $4, %esi
        jmp     .Lconstructors
.Lmain:
        pushl   .Lheap_end
        pushl   .Lheap_begin
        pushl   $0x80
        calll   dos_main
        mov     $0x4C, %ah
        int     $0x21

// One line on standard error (DOS function 0x40, handle 2), then status 1.
.Lno_386:
        mov     $.Lmessage_386, %dx
        mov     $.Lmessage_387 - .Lmessage_386, %cx
        jmp     .Lfail
.Lno_387:
        mov     $.Lmessage_387, %dx
        mov     $.Lmessage_v86 - .Lmessage_387, %cx
        jmp     .Lfail
.Lv86:
        mov     $.Lmessage_v86, %dx
        mov     $.Lmessage_memory - .Lmessage_v86, %cx
        jmp     .Lfail
.Lno_memory:
        mov     $.Lmessage_memory, %dx
        mov     $.Lcontrol_word - .Lmessage_memory, %cx
.Lfail:
        mov     $0x40, %ah
        mov     $2, %bx
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

        .section .rodata
.Lmessage_386:
        .ascii  "MODE13: needs a 386 or later\r\n"
.Lmessage_387:
        .ascii  "MODE13: needs a 387 maths coprocessor\r\n"
.Lmessage_v86:
        .ascii  "MODE13: cannot run in virtual 8086 mode; start it from DOS without EMM386 or another memory manager\r\n"
.Lmessage_memory:
        .ascii  "MODE13: not enough memory\r\n"
// Round to nearest, double precision, every exception masked.
.Lcontrol_word:
        .word   0x027F

        .section .data
        .balign 8
// Null descriptor, then one data descriptor: base 0, limit 4 GiB
// (granularity 4 KiB), present, ring 0, read/write; 16-bit (B = 0), so the
// stack still runs on SP.
.Lgdt:
        .quad   0
        .word   0xFFFF, 0x0000
        .byte   0x00, 0x92, 0x8F, 0x00
.Lgdtr:
        .word   15
        .long   0
.Lheap_begin:
        .long   0
.Lheap_end:
        .long   0
.Lscratch:
        .word   0
