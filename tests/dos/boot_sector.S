// A boot sector that stands in for DOS, so that a .COM program can run in
// Bochs, whose real mode keeps the 64 KiB segment limits that DOSBox does
// not check. The floppy image holds, sector by sector:
//   0      this boot sector
//   1      the run's parameters: the program's length in sectors (16-bit),
//          the command tail as DOS lays it at PSP:0080 (128 bytes), and the
//          size of the program's memory block in paragraphs (16-bit; 0 for
//          all of conventional memory)
//   2...   the .COM program
// The program gets a program segment prefix at 1000:0000 (its memory block
// running to the top of conventional memory) and these DOS functions of
// interrupt 0x21, all written to Bochs's debug port 0xE9:
//   09 print a string ending in '$'     3C create: handle 5, "<FILE>"
//   40 write: to handle 5 as hex digits, to others as they are
//   3E close: "</FILE>" for handle 5   41 delete: "<DELETED>"
//   56 rename: nothing to do   4C exit: "<EXIT xx>" (the status in hex),
//   then Bochs is shut down.
// A divide error, invalid opcode, stack fault or general protection fault
// (vectors 0, 6, 0x0C, 0x0D; Bochs raises the last two at a segment limit)
// writes "<FAULT vv>" and shuts Bochs down at once.
        .code16
        .text
        .globl _start
_start:
        cli
        xor     %ax, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $0x7C00, %sp
        sti
        cld
        mov     %dl, drive

        // The parameters to 0000:0600.
        mov     $1, %si
        mov     $0x0600, %bx
        call    read_sector

        // The program segment prefix at 1000:0000.
        mov     $0x1000, %ax
        mov     %ax, %es
        movw    $0x20CD, %es:0
        mov     0x0682, %ax
        add     $0x1000, %ax
        cmp     $0x1000, %ax
        jne     1f
        int     $0x12
        shl     $6, %ax
1:      mov     %ax, %es:2
        mov     $0x0602, %si
        mov     $0x0080, %di
        mov     $128, %cx
        rep movsb

        // The program to 1000:0100, a sector at a time.
        mov     0x0600, %cx
        mov     $2, %si
1:      jcxz    2f
        mov     $0x0100, %bx
        push    %cx
        call    read_sector
        pop     %cx
        mov     %es, %ax
        add     $0x20, %ax
        mov     %ax, %es
        inc     %si
        dec     %cx
        jmp     1b
2:
        cli
        movw    $dos_call, 0x21 * 4
        movw    $0, 0x21 * 4 + 2
        movw    $divide_fault, 0x00 * 4
        movw    $0, 0x00 * 4 + 2
        movw    $opcode_fault, 0x06 * 4
        movw    $0, 0x06 * 4 + 2
        movw    $stack_fault, 0x0C * 4
        movw    $0, 0x0C * 4 + 2
        movw    $protection_fault, 0x0D * 4
        movw    $0, 0x0D * 4 + 2
        mov     $0x1000, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $0xFFFE, %sp
        sti
        ljmp    $0x1000, $0x0100

// Reads sector SI (counted from 0) of the 1.44 MB floppy to ES:BX.
read_sector:
        mov     %si, %ax
        xor     %dx, %dx
        mov     $18, %cx
        div     %cx
        inc     %dl
        mov     %dl, %cl        // sector 1..18
        xor     %dx, %dx
        shr     $1, %ax
        adc     $0, %dh         // head
        mov     %al, %ch        // cylinder
        mov     drive, %dl
        mov     $0x0201, %ax
        int     $0x13
        jc      disk_error
        ret
disk_error:
        mov     $'!', %al
        out     %al, $0xE9
        jmp     shutdown

// Interrupt 0x21.
dos_call:
        sti
        cld
        cmp     $0x09, %ah
        je      print
        cmp     $0x3C, %ah
        je      create
        cmp     $0x40, %ah
        je      write
        cmp     $0x3E, %ah
        je      close
        cmp     $0x41, %ah
        je      delete
        cmp     $0x56, %ah      // rename: the one file keeps its place in the output
        je      succeed
        cmp     $0x4C, %ah
        je      exit
        mov     $1, %ax
        stc
        lret    $2

print:
        push    %si
        mov     %dx, %si
1:      lodsb
        cmp     $'$', %al
        je      2f
        out     %al, $0xE9
        jmp     1b
2:      pop     %si
        clc
        lret    $2

create:
        push    %si
        mov     $text_file, %si
        call    say
        pop     %si
        mov     $5, %ax
        clc
        lret    $2

write:
        push    %si
        push    %cx
        mov     %dx, %si
1:      jcxz    3f
        lodsb
        cmp     $5, %bx
        jne     2f
        call    hex_byte
        dec     %cx
        jmp     1b
2:      out     %al, $0xE9
        dec     %cx
        jmp     1b
3:      pop     %ax             // the count, all written
        pop     %si
        clc
        lret    $2

close:
        cmp     $5, %bx
        jne     succeed
        push    %si
        mov     $text_end_of_file, %si
        call    say
        pop     %si
succeed:
        clc
        lret    $2

delete:
        push    %si
        mov     $text_deleted, %si
        call    say
        pop     %si
        clc
        lret    $2

divide_fault:
        mov     $0x00, %al
        jmp     fault
opcode_fault:
        mov     $0x06, %al
        jmp     fault
stack_fault:
        mov     $0x0C, %al
        jmp     fault
protection_fault:
        mov     $0x0D, %al
fault:
        push    %ax
        mov     $text_fault, %si
        jmp     1f
exit:
        push    %ax
        mov     $text_exit, %si
1:      call    say
        pop     %ax
        call    hex_byte
        mov     $'>', %al
        out     %al, $0xE9
        mov     $'\n', %al
        out     %al, $0xE9
shutdown:
        // Bochs's shutdown port ends the emulation.
        mov     $0x8900, %dx
        mov     $text_shutdown, %si
1:      lodsb   %cs:(%si)
        test    %al, %al
        jz      2f
        out     %al, %dx
        jmp     1b
2:      cli
        hlt
        jmp     2b

// Writes the NUL-terminated text at CS:SI.
say:
        push    %ax
1:      lodsb   %cs:(%si)
        test    %al, %al
        jz      2f
        out     %al, $0xE9
        jmp     1b
2:      pop     %ax
        ret

// Writes AL as two hex digits.
hex_byte:
        push    %ax
        shr     $4, %al
        call    hex_digit
        pop     %ax
        push    %ax
        and     $0x0F, %al
        call    hex_digit
        pop     %ax
        ret
hex_digit:
        add     $'0', %al
        cmp     $'9', %al
        jbe     1f
        add     $'A' - '0' - 10, %al
1:      out     %al, $0xE9
        ret

text_file:        .asciz "\n<FILE>\n"
text_end_of_file: .asciz "\n</FILE>\n"
text_deleted:     .asciz "\n<DELETED>\n"
text_exit:        .asciz "\n<EXIT "
text_fault:       .asciz "\n<FAULT "
text_shutdown:    .asciz "Shutdown"
drive:            .byte 0

        .org    510
        .word   0xAA55
