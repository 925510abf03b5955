/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* The compiled resource file, embedded as read-only data with hidden symbols for the loader glue. */
    .section .rodata.tarquen_resources, "a"
    .balign 16
    .globl tq_resource_data
    .hidden tq_resource_data
tq_resource_data:
    .incbin TQ_RES_FILE
    .globl tq_resource_data_end
    .hidden tq_resource_data_end
tq_resource_data_end:
    .section .note.GNU-stack, "", @progbits
